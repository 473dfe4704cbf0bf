#include "gui/WidgetFactory.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace {

// Gives a new child its name and its place.
template <class Widget> Widget* placed(Widget* widget, const char* name, QRect rect)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(rect);
    return widget;
}

} // namespace

QFont sizedFont(const QFont& base, int pixelSize, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QPushButton* newButton(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(true);
    if (!tip.isEmpty())
        button->setToolTip(tip);
    return button;
}

QPushButton* addButton(QWidget* parent, const char* name, const QString& text, QRect rect)
{
    return placed(newButton(parent, name, text), name, rect);
}

QLineEdit* addEdit(QWidget* parent, const char* name, QRect rect)
{
    return placed(new QLineEdit(parent), name, rect);
}

QPlainTextEdit* addMemo(QWidget* parent, const char* name, QRect rect)
{
    auto* memo = placed(new QPlainTextEdit(parent), name, rect);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true);
    return memo;
}

QLabel* addLabel(QWidget* parent, const QString& text, QRect rect, const char* name)
{
    auto* label = new QLabel(text, parent);
    // A label grows to show its whole caption when the font in use is wider
    // than the one the layout was drawn for.
    const QSize hint = label->sizeHint();
    label->setGeometry(rect.left(), rect.top(), std::max(rect.width(), hint.width()),
                       std::max(rect.height(), hint.height()));
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

QGroupBox* addGroup(QWidget* parent, const char* name, const QString& title, QRect rect)
{
    return placed(new QGroupBox(title, parent), name, rect);
}

void chainTabOrder(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

QTableView* newTable(QWidget* parent, const char* name, QAbstractItemModel* model)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    QHeaderView* rows = view->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(GridRowHeight);
    rows->setDefaultSectionSize(GridRowHeight);
    return view;
}

#include "gui/WidgetFactory.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

QFont sizedFont(const QFont& base, int pixelSize, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QPushButton* addButton(QWidget* parent, const char* name, const QString& text, QRect rect)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    return button;
}

QLineEdit* addEdit(QWidget* parent, const char* name, QRect rect)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    return edit;
}

QPlainTextEdit* addMemo(QWidget* parent, const char* name, QRect rect)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setGeometry(rect);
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
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(rect);
    return group;
}

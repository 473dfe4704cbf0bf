#include "gui/WordOffer.h"

#include "gui/CutTextTips.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr int ShownRows = 8;
constexpr int RowHeight = 18;
constexpr int LeastWidth = 260;
constexpr int EntryMargins = 8; // what an entry loses to its margins, as the style draws it

bool isOfferKey(int key)
{
    return key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Return ||
           key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

WordOffer::WordOffer(QWidget* field, Source source)
    : QObject(field), m_field(field), m_source(std::move(source))
{
    m_list = new QListWidget(field->window());
    m_list->setObjectName(field->objectName() + QStringLiteral("Words"));
    m_list->setAccessibleName(QStringLiteral("Предложения"));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->hide();
    CutTextTips::install(m_list); // an entry wider than the window
    connect(m_list, &QListWidget::itemClicked, this, &WordOffer::take);
    if (auto* line = qobject_cast<QLineEdit*>(field))
        connect(line, &QLineEdit::textEdited, this, &WordOffer::offer);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
        connect(memo, &QPlainTextEdit::textChanged, this, [this] {
            // Only what the user types: a text set by the panel offers nothing.
            if (m_field->hasFocus())
                offer();
        });
    field->installEventFilter(this);
}

QString WordOffer::typed() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_field))
        return line->text();
    return static_cast<QPlainTextEdit*>(m_field)->toPlainText();
}

void WordOffer::setTyped(const QString& text)
{
    m_taking = true;
    if (auto* line = qobject_cast<QLineEdit*>(m_field)) {
        line->setText(text);
    } else {
        auto* memo = static_cast<QPlainTextEdit*>(m_field);
        memo->setPlainText(text);
        memo->moveCursor(QTextCursor::End);
    }
    m_taking = false;
}

bool WordOffer::offering() const
{
    return m_list->isVisible();
}

void WordOffer::offer()
{
    if (m_taking)
        return;
    const QString text = typed();
    const QStringList words = text.trimmed().isEmpty() ? QStringList() : m_source(text);
    // An entry typed out in full needs no offer.
    if (words.isEmpty() || (words.size() == 1 && words.first() == text))
        return close();
    m_list->clear();
    m_list->addItems(words);
    m_list->setCurrentRow(-1);
    QWidget* window = m_list->parentWidget();
    const int rows = std::min(int(words.size()), ShownRows);
    const int height = rows * RowHeight + 2 * m_list->frameWidth();
    // As wide as the longest entry, so that the one chosen by the keys can be
    // read whole before Enter takes it; never wider than the window.
    const int width =
        std::min(std::max({m_field->width(), LeastWidth, widestEntry()}), window->width());
    QPoint at = m_field->mapTo(window, QPoint(0, m_field->height()));
    if (at.y() + height > window->height()) // no room below: above the field
        at.setY(m_field->mapTo(window, QPoint(0, 0)).y() - height);
    at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - width)));
    m_list->setGeometry(at.x(), at.y(), width, height);
    m_list->show();
    m_list->raise();
}

int WordOffer::widestEntry() const
{
    int widest = 0;
    for (int r = 0; r < m_list->count(); ++r)
        widest = std::max(widest, m_list->fontMetrics().horizontalAdvance(m_list->item(r)->text()));
    return widest + EntryMargins + m_list->verticalScrollBar()->sizeHint().width() +
           2 * m_list->frameWidth();
}

void WordOffer::take(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString word = item->text();
    close();
    setTyped(word);
    m_field->setFocus();
}

void WordOffer::close()
{
    m_list->hide();
    m_list->clear();
}

bool WordOffer::dismiss()
{
    if (!offering())
        return false;
    close();
    return true;
}

void WordOffer::choose(int step)
{
    const int count = m_list->count();
    int row = m_list->currentRow() + step;
    if (row < 0)
        row = count - 1;
    else if (row >= count)
        row = 0;
    m_list->setCurrentRow(row);
}

bool WordOffer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // While the list shows, its keys are its own, before any shortcut.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (offering() && isOfferKey(key->key())) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!offering() || !isOfferKey(key->key()))
            return false;
        switch (key->key()) {
        case Qt::Key_Down:
            choose(1);
            return true;
        case Qt::Key_Up:
            choose(-1);
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        default: // Enter: the chosen entry; with none chosen, the field's own Enter
            if (m_list->currentItem()) {
                take(m_list->currentItem());
                return true;
            }
            close();
            return false;
        }
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
        close();
        return false;
    default:
        return false;
    }
}

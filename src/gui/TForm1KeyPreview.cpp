// The window's key preview, and its answer to an Escape: a window that a
// later start of the program (or the user) sends Escape comes to the front.
// The window's keys for its buttons.
#include "gui/TForm1.h"

#include "gui/DetailPanel.h"
#include "gui/SettingsPanel.h"
#include "gui/WindowKeys.h"
#include "gui/WordOffer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <functional>

namespace {

constexpr int EscapeCharacter = 27;

// The character a key press types, as the window's key-press handler gets
// it; 0 for a key that types none.
int typedCharacter(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Escape)
        return EscapeCharacter;
    const QString text = event.text();
    return text.size() == 1 ? text.at(0).unicode() : 0;
}

// Key preview: the window sees every key press typed in any of its widgets
// before that widget does, and leaves the key to the widget, except an Escape
// typed (by the user, not posted by a later start of the program) that
// escape() takes.
class KeyPreview final : public QObject {
public:
    KeyPreview(QWidget* window, std::function<void(int)> keyPress, std::function<bool()> escape)
        : QObject(window), m_window(window), m_keyPress(std::move(keyPress)),
          m_escape(std::move(escape))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* receiver = static_cast<QWidget*>(watched);
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (receiver->window() != m_window || !isFirstDelivery(receiver, key))
            return false;
        if (const int character = typedCharacter(*key))
            m_keyPress(character);
        return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
               event->spontaneous() && m_escape();
    }

private:
    // A key press that its widget leaves goes on to the widget's parents; the
    // window previews it once, at the first widget.
    bool isFirstDelivery(QWidget* receiver, const QKeyEvent* event)
    {
        const bool passedOn = event == m_lastEvent && event->timestamp() == m_lastTimestamp &&
                              m_lastReceiver && m_lastReceiver->parentWidget() == receiver;
        m_lastEvent = event;
        m_lastTimestamp = event->timestamp();
        m_lastReceiver = receiver;
        return !passedOn;
    }

    QWidget* m_window;
    std::function<void(int)> m_keyPress;
    std::function<bool()> m_escape;
    const QKeyEvent* m_lastEvent = nullptr;
    quint64 m_lastTimestamp = 0;
    QPointer<QWidget> m_lastReceiver;
};

// Whether the keyboard's focus is in the panel while it is open.
bool focusInside(const QWidget& panel)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && panel.isVisible() && panel.isAncestorOf(focus);
}

} // namespace

void TForm1::installKeys()
{
    // A key presses its button, which does nothing while it is disabled. In
    // an open panel the keys stay the panel's: none of them did anything there.
    QList<QKeySequence> windowKeys;
    const auto buttonKey = [this, &windowKeys](const QKeySequence& keys, QPushButton* button) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, button, [this, button] {
            if (!focusInside(*panel_Detaili) && !focusInside(*PanelSetings))
                button->click();
        });
        windowKeys << keys;
    };
    buttonKey(QKeySequence(Qt::CTRL | Qt::Key_P), Bprint);
    buttonKey(QKeySequence(Qt::CTRL | Qt::Key_S), Bsave);
    buttonKey(QKeySequence(Qt::CTRL | Qt::Key_E), Bexport);
    buttonKey(QKeySequence(Qt::CTRL | Qt::Key_N), Badd);
    buttonKey(QKeySequence(Qt::Key_Insert), Badd);
    const QKeySequence findKey(Qt::CTRL | Qt::Key_F);
    connect(new QShortcut(findKey, this), &QShortcut::activated, this, &TForm1::EsearchFind);
    windowKeys << findKey;
    // The search entry is the window's: its keys work from there too.
    leaveKeysToWindow(Esearch, windowKeys);
    // Undo and redo of the year's changes; an entry keeps its own undo of
    // what is typed in it.
    buttonKey(QKeySequence(Qt::CTRL | Qt::Key_Z), Bundo);
    buttonKey(QKeySequence(Qt::CTRL | Qt::Key_Y), Bredo);
    buttonKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), Bredo);

    // On the grid alone, so that an entry keeps its Delete and a memo its Enter.
    const auto gridKey = [this](Qt::Key key, const std::function<void()>& act) {
        auto* shortcut = new QShortcut(QKeySequence(key), SGData);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, act);
    };
    gridKey(Qt::Key_Delete, [this] { Bdel->click(); });
    gridKey(Qt::Key_Return, [this] { SGDataDblClick(); });
    gridKey(Qt::Key_Enter, [this] { SGDataDblClick(); });
}

void TForm1::installKeyPreview()
{
    // Escape typed in the detail panel closes it, asking first about an
    // entry typed there. The Escape that a later start of the program posts
    // only brings the window to the front. While entries are offered below a
    // field, Escape closes only their list.
    const auto panelEscape = [this] {
        if (!focusInside(*panel_Detaili))
            return false;
        for (WordOffer* offer : m_wordOffers)
            if (offer->dismiss())
                return true;
        panel_DetailiEscape();
        return true;
    };
    new KeyPreview(
        this, [this](int key) { FormKeyPress(key); }, panelEscape);
}

void TForm1::FormKeyPress(int key)
{
    if (key != EscapeCharacter)
        return;
    if (isMinimized())
        showNormal();
    QWidget* front = QApplication::activeModalWidget();
    if (!front)
        front = this;
    front->raise();
    front->activateWindow();
}

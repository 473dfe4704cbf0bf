// The single-instance hand-off and the running instance's answer to it.
#include "app/TForm1.h"

#include "utils/PostKeyToWindow.h"
#include "utils/SingleInstance.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QPointer>

namespace {

constexpr int EscapeCharacter = 27;
constexpr int HandOffHoldMs = 10;

// The character a key press types, as the window's key-press handler gets
// it; 0 for a key that types none.
int typedCharacter(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Escape)
        return EscapeCharacter;
    const QString text = event.text();
    return text.size() == 1 ? text.at(0).unicode() : 0;
}

Qt::KeyboardModifiers modifiersHeld(const QByteArray& keyboardState)
{
    const auto held = [&keyboardState](int entry) {
        return entry < keyboardState.size() && (quint8(keyboardState.at(entry)) & KeyPressed);
    };
    Qt::KeyboardModifiers modifiers;
    if (held(VK_SHIFT))
        modifiers |= Qt::ShiftModifier;
    if (held(VK_CONTROL))
        modifiers |= Qt::ControlModifier;
    if (held(VK_MENU))
        modifiers |= Qt::AltModifier;
    return modifiers;
}

// A key message posted by another start, as a key event for the window; null
// for a key the window does not take.
QKeyEvent* keyEventFor(const KeyMessage& message)
{
    if (message.key != VK_ESCAPE)
        return nullptr;
    const QEvent::Type type = message.isKeyDown() ? QEvent::KeyPress : QEvent::KeyRelease;
    return new QKeyEvent(type, Qt::Key_Escape, modifiersHeld(message.keyboardState),
                         QString(QChar(EscapeCharacter)));
}

// Key preview: the window sees every key press typed in any of its widgets
// before that widget does, and leaves the key to the widget.
class KeyPreview final : public QObject {
public:
    explicit KeyPreview(TForm1* form) : QObject(form), m_form(form)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* receiver = static_cast<QWidget*>(watched);
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (receiver->window() != m_form || !isFirstDelivery(receiver, key))
            return false;
        if (const int character = typedCharacter(*key))
            m_form->FormKeyPress(character);
        return false;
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

    TForm1* m_form;
    const QKeyEvent* m_lastEvent = nullptr;
    quint64 m_lastTimestamp = 0;
    QPointer<QWidget> m_lastReceiver;
};

} // namespace

bool TForm1::handOffToRunningInstance()
{
    auto* instance = new InstanceServer(this);
    const std::unique_ptr<QLocalSocket> running =
        instance->findRunningOrListen(instanceServerName(QStringLiteral("TForm1"), title()));
    if (running) {
        delete instance;
        PostKeyToWindow(running.get(), VK_ESCAPE, {}, false, HandOffHoldMs);
        running->disconnectFromServer();
        return true;
    }
    // The key goes where a key typed into the window goes, to its focused
    // widget, and through the key preview to the window as well.
    connect(instance, &InstanceServer::keyMessageReceived, this, [this](const KeyMessage& m) {
        if (QKeyEvent* event = keyEventFor(m)) {
            QWidget* focused = focusWidget();
            QCoreApplication::postEvent(focused ? focused : this, event);
        }
    });
    new KeyPreview(this);
    return false;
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

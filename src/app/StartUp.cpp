#include "app/StartUp.h"

#include "app/PostKeyToWindow.h"
#include "app/SingleInstance.h"
#include "settings/RegistrySettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

namespace {

constexpr int HandOffHoldMs = 10;

// Only shift, ctrl and alt are carried over; mouse button entries are ignored. An entry beyond the
// end of a short array counts as not held.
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
                         QString(QChar(VK_ESCAPE)));
}

} // namespace

bool isCleanupSwitch(const QStringList& arguments)
{
    return !arguments.isEmpty() &&
           (arguments.first() == QLatin1String("-u") || arguments.first() == QLatin1String("u"));
}

// "--centre" alone gives ".", "--centre data" gives "data", and a different first argument gives
// nullopt.
std::optional<QString> centreFolderArgument(const QStringList& arguments)
{
    if (arguments.isEmpty() || arguments.first() != QLatin1String("--centre"))
        return std::nullopt;
    return arguments.size() > 1 ? arguments.at(1) : QStringLiteral(".");
}

std::optional<QString> enterDataFolder()
{
#ifdef Q_OS_WIN
    QString folder = qEnvironmentVariable("QUENDAR_DATA_DIR");
    if (folder.isEmpty()) {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty())
            return QStringLiteral("Папката „Документи“ на потребителя не може да бъде намерена.");
        folder = documents + QStringLiteral("/Quendar");
    }
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QDir().mkpath(folder))
        return QStringLiteral("Папката за данни „%1“ не може да бъде създадена.").arg(shown);
    if (!QDir::setCurrent(folder))
        return QStringLiteral("Папката за данни „%1“ не може да бъде отворена.").arg(shown);
#endif
    return std::nullopt;
}

StartDecision decideStart(const QStringList& arguments, InstanceServer& instance,
                          const QString& windowClass, const QString& title)
{
    // Handled before the instance lookup, so a cleanup start neither takes the name nor sends a
    // key.
    if (isCleanupSwitch(arguments)) {
        DeleteRegistrySettings();
        return StartDecision::CleanedUp;
    }
    const std::unique_ptr<QLocalSocket> running =
        instance.findRunningOrListen(instanceServerName(windowClass, title));
    // Null also covers a name that could not be taken, so the window opens then too.
    if (!running)
        return StartDecision::OpenWindow;
    PostKeyToWindow(running.get(), VK_ESCAPE, {}, false, HandOffHoldMs);
    running->disconnectFromServer();
    return StartDecision::HandedOff;
}

// The window is the connection's context object, so the lambda, which holds a reference to it, is
// no longer called once the window is destroyed.
void forwardStartKeys(InstanceServer& instance, QWidget& window)
{
    QObject::connect(&instance, &InstanceServer::keyMessageReceived, &window,
                     [&window](const KeyMessage& message) {
                         if (QKeyEvent* event = keyEventFor(message)) {
                             QWidget* focused = window.focusWidget();
                             // postEvent takes ownership of the event and delivers it later from
                             // the event loop. Without a focused child the window itself receives
                             // it.
                             QCoreApplication::postEvent(focused ? focused : &window, event);
                         }
                     });
}

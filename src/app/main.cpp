#include "BuildConfig.h"
#include "app/ProcessEnd.h"
#include "app/SingleInstance.h"
#include "app/StartUp.h"
#include "common/HeapReuse.h"
#include "common/NumberLocale.h"
#include "gui/CentreWindow.h"
#include "gui/Icons.h"
#include "gui/QtDialogs.h"
#include "gui/QtTranslation.h"
#include "gui/TForm1.h"

#include <QApplication>
#include <QDir>

namespace {

// The unit's window: its year in the working directory.
int runUnitWindow(QApplication& app, InstanceServer& instance)
{
    const StartDecision decision =
        decideStart(app.arguments().mid(1), instance, QStringLiteral("TForm1"), TForm1::title());
    if (decision != StartDecision::OpenWindow)
        return 0;
    // Declared before the form, which uses it, so that it is destroyed after the form.
    QtDialogs dialogs(nullptr);
    TForm1 form(dialogs);
    forwardStartKeys(instance, form);
    form.show();
    return app.exec();
}

// The centre's window: every unit's year of the folder, read-only.
int runCentreWindow(QApplication& app, InstanceServer& instance, const QString& folder)
{
    QtDialogs dialogs(nullptr);
    // Tested before decideStart(), so a wrong folder ends with exit code 1 without reaching the
    // single-instance step.
    if (!QDir(folder).exists()) {
        dialogs.message(Dialogs::Kind::Error,
                        QStringLiteral("Папката „%1“ не съществува.").arg(folder));
        return 1;
    }
    const StartDecision decision = decideStart(app.arguments().mid(1), instance,
                                               QStringLiteral("TCentre"), CentreWindow::title());
    if (decision != StartDecision::OpenWindow)
        return 0;
    CentreWindow window(dialogs, folder);
    forwardStartKeys(instance, window);
    window.show();
    return app.exec();
}

// The whole run of the program, from the application object to its end.
int runProgram(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Made after the application object, which has set every category of
    // the C runtime's locale from the environment (the window system's start
    // may set them again).
    keepNumbersInCLocale();
    installQtTranslation();
    QApplication::setApplicationName(QStringLiteral("Quendar"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::Version));
    QApplication::setDesktopFileName(QString::fromLatin1(BuildConfig::AppId));
    QApplication::setWindowIcon(quendarIcon());

    const QStringList arguments = app.arguments().mid(1);
    std::optional<QString> centreFolder = centreFolderArgument(arguments);
    if (centreFolder && arguments.size() > 1) // named from where the program was started
        centreFolder = QDir(*centreFolder).absolutePath();
    if (!isCleanupSwitch(arguments)) {
        if (const std::optional<QString> problem = enterDataFolder()) {
            QtDialogs(nullptr).message(Dialogs::Kind::Error, *problem);
            return 1;
        }
    }

    InstanceServer instance;
    if (centreFolder)
        return runCentreWindow(app, instance, *centreFolder);
    // The unit's window sorts and lists its year again and again, each time
    // in large blocks: they are kept for the next time. The centre holds a
    // far larger text once, and keeps what it frees from none of its steps.
    keepFreedMemoryForReuse();
    return runUnitWindow(app, instance);
}

} // namespace

int main(int argc, char* argv[])
{
    return endProcess(runProgram(argc, argv));
}

#include "BuildConfig.h"
#include "app/SingleInstance.h"
#include "app/StartUp.h"
#include "common/HeapReuse.h"
#include "gui/Icons.h"
#include "gui/QtDialogs.h"
#include "gui/TForm1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendar"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::Version));
    QApplication::setDesktopFileName(QString::fromLatin1(BuildConfig::AppId));
    QApplication::setWindowIcon(quendarIcon());

    InstanceServer instance;
    const StartDecision decision =
        decideStart(app.arguments().mid(1), instance, QStringLiteral("TForm1"), TForm1::title());
    if (decision != StartDecision::OpenWindow)
        return 0;

    QtDialogs dialogs(nullptr);
    TForm1 form(dialogs);
    forwardStartKeys(instance, form);
    form.show();
    return app.exec();
}

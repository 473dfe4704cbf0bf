#include "BuildConfig.h"
#include "app/Icons.h"
#include "app/TForm1.h"
#include "utils/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendar"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::Version));
    QApplication::setWindowIcon(quendarIcon());

    QtDialogs dialogs(nullptr);
    TForm1 form(dialogs, app.arguments().mid(1));
    if (form.endsWithoutWindow())
        return 0;
    form.show();
    return app.exec();
}

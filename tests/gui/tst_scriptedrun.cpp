// One whole working session through the window: open, add, change, delete,
// sort, save with upload, export, close. Run under the sanitizer build it is
// also the leak check of the program.
#include "browse/GridModel.h"
#include "common/Clock.h"
#include "delivery/FtpClient.h"
#include "gui/TForm1.h"
#include "support/DeliveryTexts.h"
#include "support/FixedToday.h"
#include "support/FrontDoor.h"
#include "support/PyFtpServer.h"
#include "support/ScriptedDialogs.h"
#include "support/ServerSettings.h"
#include "support/TestDir.h"
#include "support/WindowWidgets.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

class tst_ScriptedRun final : public QObject {
    Q_OBJECT
private slots:
    void wholeSession();
};

void tst_ScriptedRun::wholeSession()
{
    TestDir dir;
    writeEmptySettings();
    const FixedToday today(QDate(2024, 3, 15));
    // Descriptions "б", "а", "в" (Windows-1251): Cyrillic like the one added
    // below, so that the heading sort orders them alike in any locale.
    writeAllBytes("2024.dat", "12.03.2024^10:00^\xe1^^^^^^\r\n05.03.2024^09:00^\xe0^^^^^^\r\n"
                              "07.03.2024^11:00^\xe2^^^^^^\r\n");
    PyFtpServer server;
    QVERIFY(server.port() != 0);

    ScriptedDialogs dialogs;
    auto form = std::make_unique<TForm1>(dialogs);
    form->show();
    QApplication::setActiveWindow(form.get());
    const auto child = [&form](const char* name) {
        return frontdoor::child(*form, QString::fromLatin1(name));
    };
    const auto edit = [&form](const char* name) {
        return frontdoor::child<QLineEdit>(*form, QString::fromLatin1(name));
    };
    const QTableView& grid = *frontdoor::child<QTableView>(*form, QStringLiteral("SGData"));
    QTRY_COMPARE(frontdoor::shownColumn(grid, 0).size(), 3);

    // Add.
    frontdoor::click(child("Badd"));
    edit("ed_inDate")->setText("20.03.2024");
    edit("ed_inHM")->setText("08:00");
    frontdoor::child<QPlainTextEdit>(*form, "memo_in")->setPlainText("нова повреда\nвтори ред");
    frontdoor::click(child("btn_save"));
    QCOMPARE(frontdoor::shownColumn(grid, 0).size(), 4);

    // Change the first row.
    frontdoor::doubleClickRow(grid, 1);
    QVERIFY(child("panel_Detaili")->isVisible());
    frontdoor::child<QPlainTextEdit>(*form, "memo_note")->setPlainText("бележка");
    frontdoor::click(child("btn_save"));

    // Delete the second row.
    frontdoor::clickRow(grid, 2);
    dialogs.answers.enqueue(Dialogs::Answer::Yes);
    frontdoor::click(child("Bdel"));
    QCOMPARE(frontdoor::shownColumn(grid, 0).size(), 3);

    // Sort by the description heading.
    frontdoor::clickHeading(grid, GridModel::DescriptionColumn);
    QCOMPARE(frontdoor::shownColumn(grid, GridModel::DescriptionColumn),
             QStringList({"б", "в", "нова повреда втори ред"}));

    // Save with upload.
    form->findChild<FtpClient*>("FtpClient1")->setPort(server.port());
    WindowWidgets(*form).enterFtpSettings(serverSettings());
    dialogs.clear();
    frontdoor::click(child("Bsave"));
    QTRY_VERIFY_WITH_TIMEOUT(child("Bsave")->isEnabled(), 20000);
    QCOMPARE(dialogs.messages(), QStringList{Success});
    QVERIFY(QFile::exists(server.filePath("upload/2024.dat.zip")));

    // Export.
    dialogs.clear();
    dialogs.fileNames.enqueue(dir.filePath("report.xlsx"));
    frontdoor::click(child("Bexport"));
    QTRY_COMPARE(dialogs.messages(), QStringList{"Данните експортирани успешно."});
    QVERIFY(QFileInfo(dir.filePath("report.xlsx")).size() > 0);

    // Close by the close box: everything is saved, so no question.
    dialogs.clear();
    frontdoor::closeByCloseBox(form.get());
    QVERIFY(!form->isVisible());
    QVERIFY(dialogs.calls.isEmpty());
    form.reset();
}

QTEST_MAIN(tst_ScriptedRun)
#include "tst_scriptedrun.moc"

// One whole working session through the window: open, add, change, delete,
// sort, save with upload, export, close. Run under the sanitizer build it is
// also the leak check of the program.
#include "../delivery/PyFtpServer.h"
#include "app/TForm1.h"
#include "browse/GridModel.h"
#include "delivery/FtpClient.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDir.h"
#include "utils/Clock.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Drives the main window through a whole session against a temporary folder, a local FTP server
// and scripted dialogs. Each step builds on the records left by the one before, so the steps can't
// be reordered. Answers and file names are queued before the click that asks for them, and the
// messages shown are compared afterwards.
class tst_ScriptedRun final : public QObject {
    Q_OBJECT
private slots:
    void wholeSession();
};

void tst_ScriptedRun::wholeSession()
{
    TestDir dir;
    writeEmptySettings();
    // Pins today to the year of the data file written next, so the outcome does not depend on the
    // day of the run.
    Clock::setFixedToday(QDate(2024, 3, 15));
    // The lines are out of date order on purpose of neither check below; only their number, three,
    // is compared after loading.
    writeAllBytes("2024.dat", "12.03.2024^10:00^b^^^^^^\r\n05.03.2024^09:00^a^^^^^^\r\n"
                              "07.03.2024^11:00^c^^^^^^\r\n");
    PyFtpServer server;
    QVERIFY(server.port() != 0);

    ScriptedDialogs dialogs;
    auto form = std::make_unique<TForm1>(dialogs, QStringList{});
    form->show();
    QTRY_COMPARE(form->grid()->filledRows(), 3);

    // Add.
    QTest::mouseClick(form->Badd, Qt::LeftButton);
    form->ed_inDate->setText("20.03.2024");
    form->ed_inHM->setText("08:00");
    form->memo_in->setPlainText("нова повреда\nвтори ред");
    QTest::mouseClick(form->btn_save, Qt::LeftButton);
    QCOMPARE(form->grid()->filledRows(), 4);

    // Change the first row.
    form->setCurrentGridRow(1);
    form->SGDataDblClick();
    QVERIFY(form->panel_Detaili->isVisible());
    form->memo_note->setPlainText("бележка");
    QTest::mouseClick(form->btn_save, Qt::LeftButton);

    // Delete the second row.
    form->setCurrentGridRow(2);
    // The question is put and answered inside the click, so the answer has to be waiting already.
    dialogs.answers.enqueue(Dialogs::Answer::Yes);
    QTest::mouseClick(form->Bdel, Qt::LeftButton);
    QCOMPARE(form->Records.size(), 3);

    // Sort by the description heading.
    QHeaderView* heading = form->SGData->horizontalHeader();
    // The point lies 10 pixels inside section 2, wherever that section starts at the moment.
    form->SGDataMouseUp(Qt::LeftButton, heading->sectionViewportPosition(2) + 10, 5);
    QCOMPARE(form->SGDataTag, 2);

    // Save with upload.
    form->findChild<FtpClient*>("FtpClient1")->setPort(server.port());
    form->EftpHost->setText("127.0.0.1");
    form->EftpUser->setText("user");
    form->EftpPass->setText("secret");
    form->EftpDir->setText("/upload");
    form->ChBftpPassMode->setChecked(true);
    dialogs.clear();
    QTest::mouseClick(form->Bsave, Qt::LeftButton);
    // The upload goes on after the click returns; the button being enabled again marks its end.
    QTRY_VERIFY_WITH_TIMEOUT(form->Bsave->isEnabled(), 20000);
    QCOMPARE(dialogs.messages(), QStringList{"Предаването на данните бе осъществено успешно."});
    QVERIFY(QFile::exists(server.filePath("upload/2024.dat.zip")));

    // Export.
    dialogs.clear();
    dialogs.fileNames.enqueue(dir.filePath("report.xlsx"));
    QTest::mouseClick(form->Bexport, Qt::LeftButton);
    QCOMPARE(dialogs.messages(), QStringList{"Данните експортирани успешно."});
    QVERIFY(QFileInfo(dir.filePath("report.xlsx")).size() > 0);

    // Close: everything is saved, so no question.
    dialogs.clear();
    QVERIFY(form->close());
    QVERIFY(dialogs.calls.isEmpty());
    // The window is destroyed before the fixed date is lifted, so its teardown does not see the
    // real one.
    form.reset();
    Clock::setFixedToday(std::nullopt);
}

QTEST_MAIN(tst_ScriptedRun)
#include "tst_scriptedrun.moc"

// Qt's own dialogs in Bulgarian once Qt's translation is installed, as the
// program installs it at start: the save dialog's labels and buttons, the
// print preview's title and tool tips. The boxes keep the captions that the
// program's texts name ("Yes", "No", "OK") with the translation and
// without it.
#include "gui/QtDialogs.h"
#include "gui/QtTranslation.h"
#include "support/FrontDoor.h"
#include "support/TestDir.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

using frontdoor::ModalAction;

namespace {

// What the user reads on a shown save dialog.
struct FileDialogTexts {
    QString title, lookIn, fileName, fileType, accept, reject;
};

FileDialogTexts shownSaveDialog()
{
    FileDialogTexts texts;
    ModalAction<QFileDialog> user([&texts](QFileDialog* dialog) {
        const auto label = [dialog](const char* name) {
            return frontdoor::child<QLabel>(*dialog, QString::fromLatin1(name))->text();
        };
        const auto* buttons =
            frontdoor::child<QDialogButtonBox>(*dialog, QStringLiteral("buttonBox"));
        texts = {dialog->windowTitle(),
                 label("lookInLabel"),
                 label("fileNameLabel"),
                 label("fileTypeLabel"),
                 buttons->button(QDialogButtonBox::Save)->text(),
                 buttons->button(QDialogButtonBox::Cancel)->text()};
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QtDialogs dialogs(nullptr);
    dialogs.saveFileName(QStringLiteral("Excel files (*.xlsx)"), QString());
    return user.done() ? texts : FileDialogTexts{};
}

QStringList captionsOf(const QMessageBox* box)
{
    QStringList captions;
    for (QAbstractButton* button : box->buttons())
        captions << button->text();
    captions.sort();
    return captions;
}

void removeQtTranslation()
{
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
}

} // namespace

class tst_QtTranslation final : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        removeQtTranslation();
        QVERIFY(!QApplication::activeModalWidget());
    }

    void saveDialogSpeaksBulgarian();
    void printPreviewSpeaksBulgarian();
    void boxesKeepTheirCaptions_data();
    void boxesKeepTheirCaptions();
    void withoutTheTranslationQtSpeaksEnglish();
};

void tst_QtTranslation::saveDialogSpeaksBulgarian()
{
    TestDir dir;
    QVERIFY2(installQtTranslation(),
             "Qt's Bulgarian translation (qt6-translations-l10n) is missing");
    const FileDialogTexts texts = shownSaveDialog();
    QCOMPARE(texts.title, QStringLiteral("Запазване като"));
    QCOMPARE(texts.lookIn, QStringLiteral("Преглед на:"));
    QCOMPARE(texts.fileName, QStringLiteral("Име на &файла:"));
    QCOMPARE(texts.fileType, QStringLiteral("Файлове от тип:"));
    QCOMPARE(texts.accept, QStringLiteral("&Запазване"));
    QCOMPARE(texts.reject, QStringLiteral("Отказ"));
}

void tst_QtTranslation::printPreviewSpeaksBulgarian()
{
    QVERIFY(installQtTranslation());
    QPrinter printer;
    QPrintPreviewDialog preview(&printer);
    QStringList tips;
    for (const QAction* action : preview.findChildren<QAction*>())
        tips << action->toolTip();
    QCOMPARE(preview.windowTitle(), QStringLiteral("Преглед за печат"));
    QVERIFY2(tips.contains(QStringLiteral("Печат")), qPrintable(tips.join(u',')));
    QVERIFY2(tips.contains(QStringLiteral("Следваща страница")), qPrintable(tips.join(u',')));
    QVERIFY2(tips.contains(QStringLiteral("Пейзаж")), qPrintable(tips.join(u',')));
}

void tst_QtTranslation::boxesKeepTheirCaptions_data()
{
    QTest::addColumn<bool>("translated");
    QTest::newRow("Qt's translation") << true;
    QTest::newRow("no translation") << false;
}

void tst_QtTranslation::boxesKeepTheirCaptions()
{
    QFETCH(bool, translated);
    if (translated)
        QVERIFY(installQtTranslation());
    QStringList question, message;
    ModalAction<QMessageBox> user([&](QMessageBox* box) {
        (box->buttons().size() == 2 ? question : message) = captionsOf(box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QtDialogs dialogs(nullptr);
    dialogs.question(QStringLiteral("За да го направите, натиснете \"Yes\"."));
    dialogs.message(Dialogs::Kind::Information, QStringLiteral("Данните експортирани успешно."));
    QCOMPARE(user.count(), 2);
    QCOMPARE(question, QStringList({"&No", "&Yes"}));
    QCOMPARE(message, QStringList({"OK"}));
}

// Where the translation is missing, the dialogs work in English.
void tst_QtTranslation::withoutTheTranslationQtSpeaksEnglish()
{
    TestDir dir;
    const FileDialogTexts texts = shownSaveDialog();
    QCOMPARE(texts.title, QStringLiteral("Save As"));
    QCOMPARE(texts.fileName, QStringLiteral("File &name:"));
    QCOMPARE(texts.accept, QStringLiteral("&Save"));
}

QTEST_MAIN(tst_QtTranslation)
#include "tst_qttranslation.moc"

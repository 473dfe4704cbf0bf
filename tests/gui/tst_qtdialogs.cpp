// The real boxes and dialogs behind the Dialogs seam, answered as a user
// answers them: keys, clicks on their buttons, and their close box.
#include "gui/PasswordQuery.h"
#include "gui/QtDialogs.h"
#include "support/FrontDoor.h"
#include "support/TestDir.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using frontdoor::ModalAction;

// QTest columns and QFETCH carry values through QVariant, so these types have to be registered as
// metatypes.
Q_DECLARE_METATYPE(Dialogs::Kind)
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

// The ways a user can dismiss a box. Escape and CloseBox are kept apart because a question gives
// different answers for them.
enum class Act { Enter, Escape, ClickYes, ClickNo, CloseBox };

// Carries out one act on an open box. QMessageBox::button() returns null for a button the box
// lacks, so ClickYes and ClickNo belong in rows for boxes that have Yes and No.
void answer(QMessageBox* box, Act act)
{
    switch (act) {
    case Act::Enter:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case Act::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case Act::ClickYes:
        frontdoor::click(box->button(QMessageBox::Yes));
        break;
    case Act::ClickNo:
        frontdoor::click(box->button(QMessageBox::No));
        break;
    case Act::CloseBox:
        frontdoor::closeByCloseBox(box);
        break;
    }
}

// What a box showed.
struct Shown {
    // Values copied out of the box while it is open, so the comparisons can run after the call
    // that showed it has returned.
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

Shown shownBy(const QMessageBox* box)
{
    return {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
}

} // namespace

// Act lives in the unnamed namespace, but the macro specialises a Qt template and must stand at
// global scope, after the enum is defined.
Q_DECLARE_METATYPE(Act)

class tst_QtDialogs final : public QObject {
    Q_OBJECT
private slots:
    // The application name is the title the boxes are expected to carry, so it is set before any
    // of them opens.
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Quendar")); }
    // QtTest runs this after each test function and each data row, so a box left open is reported
    // where it arose and cannot take the next row's keys.
    void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

    void messageBoxes_data();
    void messageBoxes();
    void question_data();
    void question();
    void saveDialogReturnsTheTypedName();
    void saveDialogDoesNotAskAboutReplacing();
    void saveDialogCancelled();
    void passwordPrompt_data();
    void passwordPrompt();
};

// Each kind is paired with its icon and with one way of dismissing it, since a message has a
// single Ok button and gives no answer to compare.
void tst_QtDialogs::messageBoxes_data()
{
    QTest::addColumn<Dialogs::Kind>("kind");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<Act>("act");
    // NoIcon is also the initial value of Shown::icon, so in this row the title and text are what
    // show that a box was read.
    QTest::newRow("plain, Enter") << Dialogs::Kind::Plain << QMessageBox::NoIcon << Act::Enter;
    QTest::newRow("information, Escape")
        << Dialogs::Kind::Information << QMessageBox::Information << Act::Escape;
    QTest::newRow("warning, close box")
        << Dialogs::Kind::Warning << QMessageBox::Warning << Act::CloseBox;
    QTest::newRow("error, Enter") << Dialogs::Kind::Error << QMessageBox::Critical << Act::Enter;
}

void tst_QtDialogs::messageBoxes()
{
    QFETCH(Dialogs::Kind, kind);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(Act, act);
    const QString text = QStringLiteral("Данните експортирани успешно.");
    Shown shown;
    // Set up before message() is called, as that call blocks until the box is answered. The
    // captured locals outlive it.
    ModalAction<QMessageBox> user([&](QMessageBox* box) {
        shown = shownBy(box);
        answer(box, act);
    });
    QtDialogs dialogs(nullptr);
    dialogs.message(kind, text);
    // Checked before the recorded values: if no box had opened, shown would just hold its
    // defaults.
    QVERIFY(user.done());
    QCOMPARE(shown.title, QStringLiteral("Quendar"));
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.icon, icon);
    QCOMPARE(shown.buttons, QMessageBox::Ok);
}

// A question has three outcomes, not two: Escape counts as No, while the close box gives Closed,
// so callers can tell refusing from backing out.
void tst_QtDialogs::question_data()
{
    QTest::addColumn<Act>("act");
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::newRow("Enter is Yes") << Act::Enter << Dialogs::Answer::Yes;
    QTest::newRow("Escape is No") << Act::Escape << Dialogs::Answer::No;
    QTest::newRow("Yes clicked") << Act::ClickYes << Dialogs::Answer::Yes;
    QTest::newRow("No clicked") << Act::ClickNo << Dialogs::Answer::No;
    QTest::newRow("close box is neither") << Act::CloseBox << Dialogs::Answer::Closed;
}

void tst_QtDialogs::question()
{
    QFETCH(Act, act);
    // This local hides the free function of the same name, hence the leading :: in the lambda
    // below.
    QFETCH(Dialogs::Answer, answer);
    const QString text = QStringLiteral(
        "Данните не се съхранени локално и в сървъра.\r\nЗа да го направите, натиснете \"Yes\".");
    Shown shown;
    ModalAction<QMessageBox> user([&](QMessageBox* box) {
        shown = shownBy(box);
        ::answer(box, act);
    });
    QtDialogs dialogs(nullptr);
    // The call opens the box, is answered by the lambda above, and returns inside this comparison.
    QCOMPARE(dialogs.question(text), answer);
    QVERIFY(user.done());
    QCOMPARE(shown.title, QStringLiteral("Quendar"));
    // The text holds a carriage return and line feed, and must reach the box unchanged.
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.icon, QMessageBox::Warning);
    QCOMPARE(shown.buttons, QMessageBox::Yes | QMessageBox::No);
}

void tst_QtDialogs::saveDialogReturnsTheTypedName()
{
    TestDir dir;
    ModalAction<QFileDialog> user([](QFileDialog* dialog) {
        // The object name belongs to the line edit in Qt's own widget-based file dialog; a native
        // dialog of the platform has no such child.
        auto* name = frontdoor::child<QLineEdit>(*dialog, QStringLiteral("fileNameEdit"));
        name->clear();
        frontdoor::type(name, QStringLiteral("Повреди 03.2026"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QtDialogs dialogs(nullptr);
    // No path is suggested, yet a bare typed name must come back as a full path in the test
    // directory. Nothing is appended to it, neither .xlsx nor anything else, although ".2026"
    // could pass for a suffix.
    const std::optional<QString> chosen =
        dialogs.saveFileName(QStringLiteral("Excel files (*.xlsx)"), QString());
    QVERIFY(user.done());
    QCOMPARE(chosen, dir.filePath(QStringLiteral("Повреди 03.2026")));
}

void tst_QtDialogs::saveDialogDoesNotAskAboutReplacing()
{
    // The caller asks about the name it writes, which may differ from the
    // chosen one; the dialog takes an existing name without a question.
    TestDir dir;
    // The file must exist beforehand, otherwise no dialog would have a reason to ask about
    // replacing it.
    QVERIFY(writeAllBytes(dir.filePath(QStringLiteral("r.xlsx")), "earlier"));
    bool asked = false;
    // Should a box appear after all, it is answered with Yes so the test fails on the flag below
    // instead of hanging in a modal loop.
    ModalAction<QMessageBox> question([&asked](QMessageBox* box) {
        asked = true;
        frontdoor::click(box->button(QMessageBox::Yes));
    });
    ModalAction<QFileDialog> user([](QFileDialog* dialog) {
        auto* name = frontdoor::child<QLineEdit>(*dialog, QStringLiteral("fileNameEdit"));
        name->setText(QStringLiteral("r.xlsx"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QtDialogs dialogs(nullptr);
    // The suggestion has a different name, so the r.xlsx in the result can come only from the
    // field.
    const std::optional<QString> chosen = dialogs.saveFileName(
        QStringLiteral("Excel files (*.xlsx)"), dir.filePath(QStringLiteral("other.xlsx")));
    QVERIFY(user.done());
    QCOMPARE(chosen, dir.filePath(QStringLiteral("r.xlsx")));
    QVERIFY(!asked);
}

void tst_QtDialogs::saveDialogCancelled()
{
    TestDir dir;
    ModalAction<QFileDialog> user(
        [](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QtDialogs dialogs(nullptr);
    // Cancelling gives no value at all, which is distinct from an empty name.
    QCOMPARE(dialogs.saveFileName(QStringLiteral("Excel files (*.xlsx)"), QString()), std::nullopt);
    QVERIFY(user.done());
}

void tst_QtDialogs::passwordPrompt_data()
{
    QTest::addColumn<Act>("act");
    QTest::addColumn<std::optional<QString>>("value");
    // The same text is typed in all three rows; accepting alone returns it, and the other two must
    // drop it and return an empty optional.
    QTest::newRow("Enter") << Act::Enter << std::optional<QString>(QStringLiteral("Kestrav"));
    QTest::newRow("Escape") << Act::Escape << std::optional<QString>();
    QTest::newRow("close box") << Act::CloseBox << std::optional<QString>();
}

void tst_QtDialogs::passwordPrompt()
{
    QFETCH(Act, act);
    QFETCH(std::optional<QString>, value);
    QString caption;
    // The caption is read and the text typed while the dialog is open, before the act ends it.
    ModalAction<PasswordQueryDialog> user([&](PasswordQueryDialog* dialog) {
        caption = dialog->windowTitle();
        frontdoor::type(dialog->entry(), QStringLiteral("Kestrav"));
        // Acts other than Enter and Escape end up at the close box, so a new row with another act
        // needs its own branch.
        if (act == Act::Enter)
            QTest::keyClick(dialog->entry(), Qt::Key_Return);
        else if (act == Act::Escape)
            QTest::keyClick(dialog->entry(), Qt::Key_Escape);
        else
            frontdoor::closeByCloseBox(dialog);
    });
    QtDialogs dialogs(nullptr);
    QCOMPARE(
        dialogs.password(QStringLiteral("Парола за настройките"), QStringLiteral("Въведи парола:")),
        value);
    QVERIFY(user.done());
    QCOMPARE(caption, QStringLiteral("Парола за настройките"));
}

QTEST_MAIN(tst_QtDialogs)
#include "tst_qtdialogs.moc"

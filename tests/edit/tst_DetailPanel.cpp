// The detail panel's children: placing, captions and tab order.
#include "common/Clock.h"
#include "gui/DetailPanel.h"
#include "gui/TForm1.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDir.h"
#include "support/WindowWidgets.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// A label stands where the layout puts it and is at least as large, large
// enough for its whole caption in the font in use.
void verifyLabel(const QLabel* label, QRect rect)
{
    // Callers look labels up by caption and get null for one that is missing, so this check must
    // come before the first use. A failure here returns only from this helper and the calling test
    // runs on, though it is still marked as failed.
    QVERIFY(label);
    QCOMPARE(label->pos(), rect.topLeft());
    QVERIFY(label->width() >= rect.width());
    QVERIFY(label->height() >= rect.height());
    // Guards against a caption cut off by a font wider than the layout was drawn for.
    QVERIFY(label->width() >= label->sizeHint().width());
}

} // namespace

// Needed for QTest::addColumn and QFETCH to carry the enum. It has to stand at global scope,
// before the first use as a column type.
Q_DECLARE_METATYPE(QTextOption::WrapMode)

class tst_DetailPanel final : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so the window always opens on 15 March 2024.
    // cleanup() gives the real date back.
    void init() { Clock::setFixedToday(QDate(2024, 3, 15)); }
    void cleanup() { Clock::setFixedToday(std::nullopt); }
    void placing_data();
    void placing();
    void captions();
    void entries();
    void memoWrapping_data();
    void memoWrapping();
    void tabOrder();
};

void tst_DetailPanel::placing_data()
{
    // The rectangles are relative to the direct parent. That is why ed_inDate and ed_outDate share
    // (10, 18): each sits in its own group box.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("gb_in") << "gb_in" << QRect(16, 10, 217, 167);
    QTest::newRow("gb_out") << "gb_out" << QRect(253, 10, 217, 167);
    QTest::newRow("ed_inDate") << "ed_inDate" << QRect(10, 18, 79, 21);
    QTest::newRow("ed_outDate") << "ed_outDate" << QRect(10, 18, 79, 21);
    QTest::newRow("ed_inHM") << "ed_inHM" << QRect(10, 42, 60, 21);
    QTest::newRow("ed_outHM") << "ed_outHM" << QRect(10, 42, 60, 21);
    QTest::newRow("memo_in") << "memo_in" << QRect(8, 90, 202, 70);
    QTest::newRow("memo_out") << "memo_out" << QRect(8, 90, 202, 70);
    QTest::newRow("ed_atc") << "ed_atc" << QRect(16, 192, 343, 21);
    QTest::newRow("memo_note") << "memo_note" << QRect(17, 242, 455, 89);
    QTest::newRow("btn_save") << "btn_save" << QRect(189, 343, 60, 20);
    QTest::newRow("btn_close") << "btn_close" << QRect(261, 343, 60, 20);
}

// The window is never shown here, so the geometry must already be right after construction.
void tst_DetailPanel::placing()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    ScriptedDialogs dialogs;
    TForm1 formWindow(dialogs);
    const WindowWidgets form(formWindow);
    // findChild searches all levels, so entries inside the group boxes are found from the panel by
    // name alone.
    auto* widget = form.panel_Detaili->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), rect);
}

void tst_DetailPanel::captions()
{
    ScriptedDialogs dialogs;
    TForm1 formWindow(dialogs);
    const WindowWidgets form(formWindow);
    QCOMPARE(form.panel_Detaili->size(), QSize(489, 377));
    // The panel is hidden in a new window until a fault is added or opened.
    QVERIFY(form.panel_Detaili->isHidden());
    QCOMPARE(form.gb_in->title(), QStringLiteral("Завеждане на повредата"));
    QCOMPARE(form.gb_out->title(), QStringLiteral("Отстраняване на повредата"));
    // The caption holds CR LF pairs, and they are compared as part of the text.
    QCOMPARE(form.Label15->text(),
             QStringLiteral("Отсрещна страна.\r\nИме на техник,\r\nтелефон и т.н."));
    QCOMPARE(form.Label15->pos(), QPoint(372, 185));
    QCOMPARE(form.Label16->text(), QStringLiteral("Забележка"));
    QCOMPARE(form.btn_save->text(), QStringLiteral("Запази"));
    QCOMPARE(form.btn_close->text(), QStringLiteral("Затвори"));

    // Each group: date label, time label, memo label, at their places.
    const struct {
        QGroupBox* group;
        QString memoCaption;
        // The third label differs in width between the groups because its caption does; the other
        // two labels are identical in both.
        int memoLabelWidth;
    } groups[] = {{form.gb_in, QStringLiteral("Описание на повредата"), 121},
                  {form.gb_out, QStringLiteral("Причина за повредата"), 114}};
    for (const auto& g : groups) {
        // Keyed by caption, so the count of 3 needs three different captions, and the lookups do
        // not depend on the order in which the labels were created.
        QMap<QString, QLabel*> labels;
        for (QLabel* label : g.group->findChildren<QLabel*>())
            labels.insert(label->text(), label);
        QCOMPARE(labels.size(), 3);
        verifyLabel(labels.value(QStringLiteral("Дата  ( дд.мм.гггг )")), {96, 22, 98, 13});
        verifyLabel(labels.value(QStringLiteral("Час, Минута  ( чч:мм )")), {85, 46, 110, 13});
        verifyLabel(labels.value(g.memoCaption), {48, 70, g.memoLabelWidth, 13});
    }
    verifyLabel(form.Label16, {227, 224, 57, 13});
}

void tst_DetailPanel::entries()
{
    ScriptedDialogs dialogs;
    TForm1 formWindow(dialogs);
    const WindowWidgets form(formWindow);
    // No length limit on the one-line entries.
    const QString longText(40000, QLatin1Char('x'));
    for (QLineEdit* edit :
         {form.ed_inDate, form.ed_inHM, form.ed_outDate, form.ed_outHM, form.ed_atc}) {
        // QLineEdit stops at 32767 characters by default and would cut these 40000, so the sizes
        // agree only if the limit was raised.
        edit->setText(longText);
        QCOMPARE(edit->text().size(), longText.size());
        // An input mask would also limit the length and the characters that can be typed.
        QVERIFY(edit->inputMask().isEmpty());
    }
    // Enter starts a new line in a memo; each memo has its vertical scroll bar.
    for (QPlainTextEdit* memo : {form.memo_in, form.memo_out, form.memo_note}) {
        // The memos are empty in a new window, so what is typed here is the whole text compared
        // below.
        QTest::keyClicks(memo, QStringLiteral("ab"));
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("cd"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("ab\ncd"));
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
}

void tst_DetailPanel::memoWrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTextOption::WrapMode>("mode");
    const QTextOption::WrapMode words = QTextOption::WrapAtWordBoundaryOrAnywhere;
    // 4400 characters in all, but broken by spaces: the length of the longest word decides the
    // mode, not that of the text.
    QTest::newRow("words") << QStringLiteral("Няма сигнал на линия 3").repeated(200) << words;
    // A word of exactly the limit still wraps at word boundaries; one character more switches the
    // mode. The long word begins this text and ends the next one, so the last word has to be
    // measured although no space follows it.
    QTest::newRow("longest word wrapped at boundaries")
        << QString(LongestWordWrappedAtBoundary, QLatin1Char('x')) + QStringLiteral(" a") << words;
    // A damaged file's run of characters without a space: laid out at word
    // boundaries it would hold the window for minutes.
    QTest::newRow("longer word") << QStringLiteral("a ") +
                                        QString(LongestWordWrappedAtBoundary + 1, QLatin1Char('x'))
                                 << QTextOption::WrapAnywhere;
}

void tst_DetailPanel::memoWrapping()
{
    QFETCH(QString, text);
    QFETCH(QTextOption::WrapMode, mode);
    QPlainTextEdit memo;
    setMemoText(&memo, QStringLiteral("x").repeated(5000)); // an earlier text's mode does not stay
    // The 5000 letters set just before are a single word, so the first row passes only if the mode
    // is worked out afresh for each text.
    setMemoText(&memo, text);
    QCOMPARE(memo.toPlainText(), text);
    QCOMPARE(memo.wordWrapMode(), mode);
}

// Walks the panel with the Tab key from the first entry and records the object name of each widget
// that gets the focus.
void tst_DetailPanel::tabOrder()
{
    TestDir dir;
    ScriptedDialogs dialogs;
    TForm1 formWindow(dialogs);
    const WindowWidgets form(formWindow);
    form.window.show();
    QApplication::setActiveWindow(&form.window);
    // Focus is given only in an active window, so the walk cannot start before this.
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    QTRY_VERIFY(form.Badd->isEnabled());
    QTest::mouseClick(form.Badd, Qt::LeftButton); // opens the panel, the date focused
    QTRY_COMPARE(QApplication::focusWidget(), form.ed_inDate);

    // ed_atc comes between the two groups although it stands below both, so the order follows
    // neither the nesting nor the positions.
    const QStringList expected = {"ed_inHM",  "memo_in",   "ed_atc",   "ed_outDate", "ed_outHM",
                                  "memo_out", "memo_note", "btn_save", "btn_close"};
    QStringList walked;
    for (int i = 0; i < expected.size(); ++i) {
        // The key goes to whichever widget has the focus. A memo that took Tab as text would keep
        // the focus and appear twice in the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, expected);
}

QTEST_MAIN(tst_DetailPanel)
#include "tst_DetailPanel.moc"

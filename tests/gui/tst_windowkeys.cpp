// The window with the keyboard alone: the window's keys from the search
// entry, Tab out of the grid, Escape on the detail panel and the keyboard's
// place after the panel closes. Keys go where a typed key lands: to the
// focused widget, the shortcuts asked first.
#include "MarchYear.h"
#include "common/Cp1251.h"
#include "support/ShownWindow.h"

#include <QtTest>

namespace {

using namespace frontdoor;

const QString TypedEntryQuestion =
    QStringLiteral("Повредата в панела не е запазена.\r\nЗа да я запазите, натиснете \"Yes\".");

QString currentRowDate(const ShownWindow& window)
{
    const QModelIndex current = window.grid().currentIndex();
    return current.sibling(current.row(), 1).data().toString();
}

} // namespace

class tst_WindowKeys final : public QObject {
    Q_OBJECT
private slots:
    void windowKeysFromTheSearchEntry_data();
    void windowKeysFromTheSearchEntry();
    void tabLeavesTheGrid();
    void escapeClosesThePanel_data();
    void escapeClosesThePanel();
    void storeReturnsToTheGrid();
    void postedEscapeLeavesThePanel();
};

void tst_WindowKeys::windowKeysFromTheSearchEntry_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("call"); // what the key asks of the user
    QTest::newRow("Ctrl+E: the report's file name")
        << int(Qt::Key_E) << int(ScriptedDialogs::Call::SaveFileName);
    QTest::newRow("Ctrl+P: the print preview")
        << int(Qt::Key_P) << int(ScriptedDialogs::Call::PrintPreview);
}

void tst_WindowKeys::windowKeysFromTheSearchEntry()
{
    QFETCH(int, key);
    QFETCH(int, call);
    ShownWindow window(MarchToday, yearFileOf(MarchFaults));
    auto* entry = window.child<QLineEdit>(QStringLiteral("Esearch"));
    click(entry);
    QTest::keyClicks(entry, QStringLiteral("08"));
    QTRY_COMPARE(window.grid().model()->index(0, 2).data().toString(),
                 QStringLiteral("Кабел на ул. Липа"));
    entry->setCursorPosition(0);
    pressKey(Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(window.scripted.calls.size(), 1);
    QCOMPARE(int(window.scripted.calls.first().call), call);
    QCOMPARE(entry->text(), QStringLiteral("08"));
    QCOMPARE(entry->cursorPosition(), 0); // not taken as the end of the line
}

void tst_WindowKeys::tabLeavesTheGrid()
{
    ShownWindow window(MarchToday, yearFileOf(MarchFaults));
    clickRow(window.grid(), 1);
    QCOMPARE(QApplication::focusWidget(), &window.grid());
    pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.child(QStringLiteral("Badd")));
    pressKey(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), &window.grid());
    pressKey(Qt::Key_Tab, Qt::ControlModifier); // nothing: the row stays, the keyboard too
    QCOMPARE(QApplication::focusWidget(), &window.grid());
    QCOMPARE(currentRow(window.grid()), 1);
    // Enter on the focused button presses it.
    pressKey(Qt::Key_Tab);
    pressKey(Qt::Key_Return);
    QVERIFY(window.widgets().panel_Detaili->isVisible());
    QCOMPARE(window.widgets().ed_inDate->text(), QStringLiteral(".03.2024"));
}

void tst_WindowKeys::escapeClosesThePanel_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("stored");
    QTest::newRow("untouched: closes, asks nothing")
        << false << int(Dialogs::Answer::No) << true << false;
    QTest::newRow("typed, Yes: stored and closed")
        << true << int(Dialogs::Answer::Yes) << true << true;
    QTest::newRow("typed, No: dropped and closed")
        << true << int(Dialogs::Answer::No) << true << false;
    QTest::newRow("typed, box closed: stays open")
        << true << int(Dialogs::Answer::Closed) << false << false;
}

void tst_WindowKeys::escapeClosesThePanel()
{
    QFETCH(bool, typed);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, stored);
    ShownWindow window(MarchToday, yearFileOf(MarchFaults));
    const WindowWidgets& f = window.widgets();
    doubleClickRow(window.grid(), 2);
    QVERIFY(f.panel_Detaili->isVisible());
    click(f.ed_atc);
    if (typed)
        QTest::keyClicks(f.ed_atc, QStringLiteral("Petrov"));
    window.scripted.answers.enqueue(Dialogs::Answer(answer));
    pressKey(Qt::Key_Escape);
    QCOMPARE(window.scripted.calls.size(), typed ? 1 : 0);
    if (typed)
        QCOMPARE(window.scripted.calls.first().text, TypedEntryQuestion);
    QCOMPARE(f.panel_Detaili->isHidden(), closes);
    QCOMPARE(f.records().at(1).contains(*Cp1251::fromText(QStringLiteral("Petrov"))), stored);
    if (closes)
        QCOMPARE(QApplication::focusWidget(), &window.grid());
    else
        QCOMPARE(f.ed_atc->text(), QStringLiteral("Petrov"));
}

// After Запази the keyboard is on the grid, on the stored fault, so that the
// arrows and Enter go on from there.
void tst_WindowKeys::storeReturnsToTheGrid()
{
    ShownWindow window(MarchToday, yearFileOf(MarchFaults));
    const WindowWidgets& f = window.widgets();
    clickRow(window.grid(), 2);
    pressKey(Qt::Key_Return);
    QVERIFY(f.panel_Detaili->isVisible());
    f.ed_atc->setText(QStringLiteral("Иван"));
    f.btn_save->setFocus();
    pressKey(Qt::Key_Return);
    QVERIFY(f.panel_Detaili->isHidden());
    QCOMPARE(QApplication::focusWidget(), &window.grid());
    QCOMPARE(currentRowDate(window), QStringLiteral("07.03.2024  11:00"));
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Return);
    QVERIFY(f.panel_Detaili->isVisible());
    QCOMPARE(f.ed_inDate->text(), QStringLiteral("09.03.2024"));

    // A new fault: the keyboard is on it once stored.
    click(f.Badd);
    f.ed_inDate->setText(QStringLiteral("01.03.2024"));
    f.ed_inHM->setText(QStringLiteral("07:00"));
    f.btn_save->setFocus();
    pressKey(Qt::Key_Return);
    QVERIFY(f.panel_Detaili->isHidden());
    QCOMPARE(QApplication::focusWidget(), &window.grid());
    QCOMPARE(currentRowDate(window), QStringLiteral("01.03.2024  07:00"));
}

// A later start of the program posts an Escape to the window to bring it to
// the front: it is not typed, and the panel stays open with what it holds.
void tst_WindowKeys::postedEscapeLeavesThePanel()
{
    ShownWindow window(MarchToday, yearFileOf(MarchFaults));
    const WindowWidgets& f = window.widgets();
    doubleClickRow(window.grid(), 2);
    click(f.ed_atc);
    QTest::keyClicks(f.ed_atc, QStringLiteral("Petrov"));
    QCoreApplication::postEvent(f.ed_atc, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                        Qt::NoModifier, QString(QChar(27))));
    QCoreApplication::postEvent(f.ed_atc, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape,
                                                        Qt::NoModifier, QString(QChar(27))));
    QCoreApplication::processEvents();
    QVERIFY(window.scripted.calls.isEmpty());
    QVERIFY(f.panel_Detaili->isVisible());
    QCOMPARE(f.ed_atc->text(), QStringLiteral("Petrov"));
}

QTEST_MAIN(tst_WindowKeys)
#include "tst_windowkeys.moc"

// Finding faults through the window: the search entry and the tree's node of
// the open faults, driven as a user drives them.
#include "browse/GridModel.h"
#include "browse/Listing.h"
#include "browse/Period.h"
#include "common/Cp1251.h"
#include "support/ShownWindow.h"

#include <QtTest>

namespace {

using namespace frontdoor;

const QDate Today(2024, 3, 15);

const QList<QByteArray> Faults = {
    faultLine({"02.03.2024", "08:00", "Кабел на ул. Липа", "02.03.2024", "10:00", "Влага"}),
    faultLine({"05.01.2024", "09:00", "Шум в линията", "", "", "", "Техник Петров"}),
    faultLine({"07.03.2024", "11:00", "Няма сигнал", "", "", "", "", "подменен КАБЕЛ"}),
    faultLine({"09.03.2024", "12:00", "Отпаднал поток"}),
};

QString monthHeading()
{
    return periodHeading(Today.month(), QString::number(Today.year()));
}

QStringList listedIndexes(const ShownWindow& window)
{
    return shownColumn(window.grid(), GridModel::IndexColumn);
}

QLineEdit* searchEntry(const ShownWindow& window)
{
    return window.child<QLineEdit>(QStringLiteral("Esearch"));
}

// Clicks into the search entry and types text, a key at a time.
void typeSearch(const ShownWindow& window, const QString& text)
{
    QLineEdit* entry = searchEntry(window);
    click(entry);
    QCOMPARE(QApplication::focusWidget(), entry);
    type(entry, text);
}

void pressKey(const ShownWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(windowOf(&window.grid()), key, modifiers);
}

QTreeWidgetItem* openFaultsNode(const ShownWindow& window)
{
    return window.child<QTreeWidget>(QStringLiteral("TVData"))->topLevelItem(1);
}

void clickTreeItem(const ShownWindow& window, QTreeWidgetItem* item)
{
    auto* tree = window.child<QTreeWidget>(QStringLiteral("TVData"));
    tree->scrollToItem(item);
    click(tree->viewport(), tree->visualItemRect(item).center());
}

} // namespace

class tst_FindFaults final : public QObject {
    Q_OBJECT
private slots:
    void entryCoversNothing();
    void typingFiltersAndNamesTheResult();
    void escapeAndTheTreeReturnToThePeriod();
    void changedFaultLeavesTheSearch();
    void openFaultsNodeFollowsAddClearDelete();
    void shiftNodeListsTheHandover();
};

void tst_FindFaults::entryCoversNothing()
{
    ShownWindow window(Today, yearFileOf(Faults));
    QLineEdit* entry = searchEntry(window);
    auto* label = window.child<QLabel>(QStringLiteral("LabelSearch"));
    QCOMPARE(entry->geometry(), QRect(268, 149, 250, 20));
    QCOMPARE(label->pos(), QPoint(215, 152));
    QCOMPARE(label->text(), QString("Търсене"));
    QVERIFY(label->geometry().right() < entry->x());
    QVERIFY(entry->isEnabled() && label->isEnabled());
    // The last stop of the tab order, after the buttons of the top strip.
    window.child(QStringLiteral("Bpdf"))->setFocus();
    pressKey(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), entry);
    // No other widget of the window, shown now or later, shares its place
    // but the floating panels, which are drawn above it.
    const QStringList floating = {"PanelSetings", "GBsave", "panel_Detaili"};
    for (QWidget* other : window.form().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == entry || other == label || floating.contains(other->objectName()))
            continue;
        QVERIFY2(!other->geometry().intersects(entry->geometry()) &&
                     !other->geometry().intersects(label->geometry()),
                 qPrintable(other->objectName()));
    }
    QCOMPARE(widgetUnder(entry, centreOf(entry)), entry);
}

void tst_FindFaults::typingFiltersAndNamesTheResult()
{
    ShownWindow window(Today, yearFileOf(Faults));
    QCOMPARE(listedIndexes(window), QStringList({"0", "2", "3"}));

    // Each key narrows the list: "к" is in every fault, "каб" in two.
    typeSearch(window, "к");
    QCOMPARE(window.heading(), QString("Търсене „к“: 4 повреди"));
    QCOMPARE(listedIndexes(window), QStringList({"0", "1", "2", "3"}));
    // A heading click sorts the result by its description; the next key
    // lists the faults in the year's order again.
    clickHeading(window.grid(), GridModel::DescriptionColumn);
    QCOMPARE(listedIndexes(window), QStringList({"0", "2", "3", "1"}));
    click(searchEntry(window));
    pressKey(window, Qt::Key_End);
    type(searchEntry(window), "АБ");
    QCOMPARE(window.heading(), QString("Търсене „кАБ“: 2 повреди"));
    QCOMPARE(listedIndexes(window), QStringList({"0", "2"}));
    type(searchEntry(window), "ел на");
    QCOMPARE(window.heading(), QString("Търсене „кАБел на“: 1 повреда"));
    QCOMPARE(listedIndexes(window), QStringList({"0"}));
    type(searchEntry(window), "^");
    QCOMPARE(window.heading(), QString("Търсене „кАБел на^“: 0 повреди"));
    QVERIFY(listedIndexes(window).isEmpty());
    QCOMPARE(window.grid().model()->rowCount(), MinimumGridRows);

    click(searchEntry(window));
    pressKey(window, Qt::Key_End);
    pressKey(window, Qt::Key_Backspace);
    QCOMPARE(window.heading(), QString("Търсене „кАБел на“: 1 повреда"));
    QVERIFY(window.scripted.calls.isEmpty());
}

void tst_FindFaults::escapeAndTheTreeReturnToThePeriod()
{
    ShownWindow window(Today, yearFileOf(Faults));
    QLineEdit* entry = searchEntry(window);
    // Ctrl+F from the grid puts the caret in the entry.
    clickRow(window.grid(), 1);
    pressKey(window, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), entry);
    type(entry, "кабел");
    QCOMPARE(window.heading(), QString("Търсене „кабел“: 2 повреди"));

    // Escape clears the entry and shows the tree's month again.
    pressKey(window, Qt::Key_Escape);
    QCOMPARE(entry->text(), QString());
    QCOMPARE(window.heading(), monthHeading());
    QCOMPARE(listedIndexes(window), QStringList({"0", "2", "3"}));

    // Ctrl+F again selects what the entry holds: typing replaces it.
    type(entry, "шум");
    clickRow(window.grid(), 1);
    pressKey(window, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(entry->selectedText(), QString("шум"));
    type(entry, "поток");
    QCOMPARE(window.heading(), QString("Търсене „поток“: 1 повреда"));

    // Deleting the text returns to the period as well.
    for (int k = 0; k < 5; ++k)
        pressKey(window, Qt::Key_Backspace);
    QCOMPARE(window.heading(), monthHeading());

    // A node chosen in the tree clears the entry and shows that node,
    // the node that is current already included.
    type(entry, "кабел");
    window.selectPeriod("2024");
    QCOMPARE(entry->text(), QString());
    QCOMPARE(listedIndexes(window), QStringList({"0", "1", "2", "3"}));
    type(entry, "шум");
    QCOMPARE(listedIndexes(window), QStringList({"1"}));
    window.selectPeriod("2024");
    QCOMPARE(entry->text(), QString());
    QCOMPARE(listedIndexes(window), QStringList({"0", "1", "2", "3"}));
}

void tst_FindFaults::changedFaultLeavesTheSearch()
{
    ShownWindow window(Today, yearFileOf(Faults));
    typeSearch(window, "кабел");
    QCOMPARE(listedIndexes(window), QStringList({"0", "2"}));

    // Changed so that it no longer holds the text: it leaves the list.
    doubleClickRow(window.grid(), 1);
    auto* description = window.child<QPlainTextEdit>(QStringLiteral("memo_in"));
    QCOMPARE(description->toPlainText(), QString("Кабел на ул. Липа"));
    description->selectAll();
    type(description, "Муфа");
    click(window.child(QStringLiteral("btn_save")));
    QVERIFY(window.child(QStringLiteral("panel_Detaili"))->isHidden());
    QCOMPARE(window.heading(), QString("Търсене „кабел“: 1 повреда"));
    QCOMPARE(listedIndexes(window), QStringList({"2"}));
    QCOMPARE(searchEntry(window)->text(), QString("кабел"));

    // Deleted from the result.
    window.scripted.answers.enqueue(Dialogs::Answer::Yes);
    clickRow(window.grid(), 1);
    click(window.child(QStringLiteral("Bdel")));
    QCOMPARE(window.heading(), QString("Търсене „кабел“: 0 повреди"));
    QCOMPARE(window.widgets().records().size(), 3);
    QVERIFY(window.unsaved());
}

void tst_FindFaults::openFaultsNodeFollowsAddClearDelete()
{
    // At 06:00 the three open faults of the file are past the term of 24
    // hours; one reported at 07:00 the day before is not yet.
    Clock::setFixedNow(QDateTime(Today, QTime(6, 0)));
    const auto clockBack = qScopeGuard([] { Clock::setFixedNow(std::nullopt); });
    ShownWindow window(Today, yearFileOf(Faults));
    QTreeWidgetItem* node = openFaultsNode(window);
    QCOMPARE(node->text(0), QString("Неотстранени (3, 3 просрочени)"));
    QCOMPARE(node->parent(), nullptr);

    window.addFault("14.03.2024", "07:00");
    QCOMPARE(node->text(0), QString("Неотстранени (4, 3 просрочени)"));

    clickTreeItem(window, node);
    QTRY_COMPARE(window.heading(), QString("Неотстранени повреди към 15.03.2024"));
    QCOMPARE(listedIndexes(window), QStringList({"1", "2", "3", "4"}));

    // Cleared in the panel: it leaves the list and the count.
    doubleClickRow(window.grid(), 2);
    auto* cleared = window.child<QLineEdit>(QStringLiteral("ed_outDate"));
    cleared->setFocus();
    type(cleared, "15.03.2024");
    auto* clearedTime = window.child<QLineEdit>(QStringLiteral("ed_outHM"));
    clearedTime->setFocus();
    type(clearedTime, "09:30");
    auto* cause = window.child<QPlainTextEdit>(QStringLiteral("memo_out"));
    cause->setFocus();
    type(cause, "Платка");
    click(window.child(QStringLiteral("btn_save")));
    QCOMPARE(window.scripted.messages(), QStringList());
    QCOMPARE(node->text(0), QString("Неотстранени (3, 2 просрочени)"));
    QCOMPARE(listedIndexes(window), QStringList({"1", "3", "4"}));
    QCOMPARE(window.heading(), QString("Неотстранени повреди към 15.03.2024"));

    window.scripted.answers.enqueue(Dialogs::Answer::Yes);
    clickRow(window.grid(), 1);
    click(window.child(QStringLiteral("Bdel")));
    QCOMPARE(node->text(0), QString("Неотстранени (2, 1 просрочена)"));
    QCOMPARE(listedIndexes(window), QStringList({"2", "3"}));

    // Saving keeps the count; the month still lists its faults.
    click(window.child(QStringLiteral("Bsave")));
    QCOMPARE(node->text(0), QString("Неотстранени (2, 1 просрочена)"));
    QCOMPARE(listedIndexes(window).size(), 2);
    window.selectPeriod("Март");
    QCOMPARE(node->text(0), QString("Неотстранени (2, 1 просрочена)"));
}

QTEST_MAIN(tst_FindFaults)
// The node after the open faults lists the last shift's faults, then the
// other open ones; it works like any listing.
void tst_FindFaults::shiftNodeListsTheHandover()
{
    // The shift of 12 hours ends at 20:30 on the 15th; the fault of the 7th
    // is still open, the one of the 2nd was cleared long before.
    Clock::setFixedNow(QDateTime(Today, QTime(20, 30, 40)));
    const auto clockBack = qScopeGuard([] { Clock::setFixedNow(std::nullopt); });
    QList<QByteArray> faults = Faults;
    faults << faultLine({"15.03.2024", "09:00", "Днес", "15.03.2024", "10:00", "Влага"});
    ShownWindow window(Today, yearFileOf(faults));
    auto* tree = window.child<QTreeWidget>(QStringLiteral("TVData"));
    QTreeWidgetItem* node = tree->topLevelItem(2);
    QCOMPARE(node->text(0), QStringLiteral("Смяна"));
    QCOMPARE(tree->topLevelItem(3)->text(0), QStringLiteral("Статистика"));
    clickTreeItem(window, node);
    QTRY_COMPARE(window.heading(), QStringLiteral("Смяна 15.03.2024 08:30 – 20:30"));
    QCOMPARE(listedIndexes(window), QStringList({"4", "1", "2", "3"}));

    // Deleted from the sheet: it leaves it.
    window.scripted.answers.enqueue(Dialogs::Answer::Yes);
    clickRow(window.grid(), 1);
    click(window.child(QStringLiteral("Bdel")));
    QCOMPARE(listedIndexes(window), QStringList({"1", "2", "3"}));
    QCOMPARE(window.heading(), QStringLiteral("Смяна 15.03.2024 08:30 – 20:30"));
}

#include "tst_findfaults.moc"

// Undo and redo in the window: the keys and the buttons take a delete, an
// add and a change back and do them again; the grid, its current row and the
// unsaved marker follow; an entry keeps its own Ctrl+Z.
#include "MarchYear.h"
#include "browse/GridModel.h"
#include "common/Cp1251.h"
#include "support/ShownWindow.h"

#include <QtTest>

namespace {

using namespace frontdoor;

QStringList listedDates(const ShownWindow& window)
{
    return shownColumn(window.grid(), GridModel::ReportedColumn);
}

} // namespace

class tst_UndoWindow final : public QObject {
    Q_OBJECT
private slots:
    void deleteUndoneByCtrlZ()
    {
        ShownWindow window(MarchToday, yearFileOf(MarchFaults));
        auto* undo = window.child<QPushButton>(QStringLiteral("Bundo"));
        auto* redo = window.child<QPushButton>(QStringLiteral("Bredo"));
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QCOMPARE(undo->toolTip(), QStringLiteral("Отмени последната промяна (Ctrl+Z)"));
        QCOMPARE(redo->toolTip(),
                 QStringLiteral("Повтори отменената промяна (Ctrl+Y, Ctrl+Shift+Z)"));
        const QStringList all = listedDates(window);

        window.scripted.answers.enqueue(Dialogs::Answer::Yes);
        clickRow(window.grid(), 2);
        pressKey(Qt::Key_Delete);
        QCOMPARE(listedDates(window), QStringList({all[0], all[2]}));
        QVERIFY(window.unsaved());
        QVERIFY(undo->isEnabled());

        pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(listedDates(window), all);
        QCOMPARE(currentRow(window.grid()), 2); // the fault back, current
        QVERIFY(!window.unsaved());
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());

        pressKey(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(listedDates(window), QStringList({all[0], all[2]}));
        QVERIFY(window.unsaved());
        pressKey(Qt::Key_Z, Qt::ControlModifier);
        pressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(listedDates(window), QStringList({all[0], all[2]}));
        QCOMPARE(window.widgets().records().size(), 2);
    }

    void addAndChangeUndoneByTheButtons()
    {
        ShownWindow window(MarchToday, yearFileOf(MarchFaults));
        auto* undo = window.child<QPushButton>(QStringLiteral("Bundo"));
        auto* redo = window.child<QPushButton>(QStringLiteral("Bredo"));
        window.addFault("14.03.2024", "07:00");
        QCOMPARE(listedDates(window).size(), 4);
        // Changed in the panel: the description of the first fault.
        doubleClickRow(window.grid(), 1);
        auto* description = window.child<QPlainTextEdit>(QStringLiteral("memo_in"));
        description->selectAll();
        type(description, "Муфа");
        click(window.child(QStringLiteral("btn_save")));
        QCOMPARE(shownColumn(window.grid(), GridModel::DescriptionColumn).first(),
                 QStringLiteral("Муфа"));

        click(undo);
        QCOMPARE(shownColumn(window.grid(), GridModel::DescriptionColumn).first(),
                 QStringLiteral("Кабел на ул. Липа"));
        QCOMPARE(currentRow(window.grid()), 1);
        QVERIFY(window.unsaved()); // the add is still there
        click(undo);
        QCOMPARE(listedDates(window).size(), 3);
        QVERIFY(!window.unsaved());
        click(redo);
        QCOMPARE(listedDates(window).size(), 4);
        QCOMPARE(currentRow(window.grid()), 4);
        QVERIFY(window.unsaved());
    }

    // Typed into the search entry, Ctrl+Z is the entry's own.
    void entryKeepsItsUndo()
    {
        ShownWindow window(MarchToday, yearFileOf(MarchFaults));
        window.scripted.answers.enqueue(Dialogs::Answer::Yes);
        clickRow(window.grid(), 2);
        pressKey(Qt::Key_Delete);
        auto* entry = window.child<QLineEdit>(QStringLiteral("Esearch"));
        entry->setFocus();
        type(entry, "поток");
        pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(entry->text(), QString());
        QCOMPARE(window.widgets().records().size(), 2);
        QVERIFY(window.unsaved());
    }

    // Opening another year starts a new history.
    void anotherYearStartsAfresh()
    {
        ShownWindow window(MarchToday, yearFileOf(MarchFaults));
        window.addFault("14.03.2024", "07:00");
        click(window.child(QStringLiteral("Bsave")));
        QTRY_VERIFY(!window.unsaved());
        QVERIFY(window.child<QPushButton>(QStringLiteral("Bundo"))->isEnabled());
        auto* year = window.child<QSpinBox>(QStringLiteral("SEyear"));
        year->setValue(2023);
        QTRY_COMPARE(window.widgets().records().size(), 0);
        QVERIFY(!window.child<QPushButton>(QStringLiteral("Bundo"))->isEnabled());
        QVERIFY(!window.child<QPushButton>(QStringLiteral("Bredo"))->isEnabled());
    }
};

QTEST_MAIN(tst_UndoWindow)
#include "tst_undowindow.moc"

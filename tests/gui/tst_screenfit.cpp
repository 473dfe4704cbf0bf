// Both windows on a screen of 1024 x 768, the smallest the duty PCs have:
// nothing of either lies off the screen, and every text of the figures that
// its cell cuts is whole in the cell's tool tip.
#include "gui/CentreWindow.h"
#include "gui/CutTextTips.h"
#include "gui/TForm1.h"
#include "support/FaultLines.h"
#include "support/FixedToday.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDir.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QTableView>
#include <QTemporaryFile>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QRect Screen(0, 0, 1024, 768);

// A year of faults in every month, some with long texts and long times.
RecordList busyYear(int faults, int year)
{
    RecordList lines;
    for (int i = 0; i < faults; ++i) {
        const int month = 1 + i % 12;
        const QString day = QStringLiteral("%1.%2.%3")
                                .arg(1 + i % 27, 2, 10, QLatin1Char('0'))
                                .arg(month, 2, 10, QLatin1Char('0'))
                                .arg(year);
        const QString later = QStringLiteral("%1.%2.%3")
                                  .arg(1 + (i + i % 5) % 28, 2, 10, QLatin1Char('0'))
                                  .arg(month, 2, 10, QLatin1Char('0'))
                                  .arg(year);
        const QString cause =
            i % 3 ? QStringLiteral("Мокър кабел в шахта, подсушен и изолиран, %1").arg(i % 7)
                  : QStringLiteral("Подменена платка");
        lines << faultLine({day, "08:00", QStringLiteral("Няма сигнал на линия %1").arg(i), later,
                            i % 4 ? "19:45" : "", i % 4 ? cause : "", "Петров, АТЦ Север", ""});
    }
    return lines;
}

// The visible widgets of a window that lie, in part, outside the screen.
QStringList offScreen(const QWidget& window)
{
    QStringList outside;
    if (!Screen.contains(window.frameGeometry()))
        outside << QStringLiteral("the window at %1,%2 %3x%4")
                       .arg(window.frameGeometry().x())
                       .arg(window.frameGeometry().y())
                       .arg(window.frameGeometry().width())
                       .arg(window.frameGeometry().height());
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisible() || child->isWindow())
            continue;
        const QRect shown(child->mapToGlobal(QPoint(0, 0)), child->size());
        // What a scroll area scrolls may lie beyond its frame: its frame counts.
        const QWidget* parent = child->parentWidget();
        if (parent && parent->objectName() == QLatin1String("qt_scrollarea_viewport"))
            continue;
        if (!Screen.contains(shown))
            outside << child->metaObject()->className() + QStringLiteral(" ") + child->objectName();
    }
    return outside;
}

// The cells of a table whose text the cell cuts and whose tool tip does not
// show it whole.
QStringList cutWithoutTip(QTableView& view)
{
    QStringList cut;
    const bool tips = CutTextTips::installedOn(&view);
    QAbstractItemModel& model = *view.model();
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex index = model.index(r, c);
            if (!CutTextTips::isCut(&view, index))
                continue;
            view.scrollTo(index);
            const QRect cell = view.visualRect(index);
            QHelpEvent help(QEvent::ToolTip, cell.center(),
                            view.viewport()->mapToGlobal(cell.center()));
            if (tips)
                QApplication::sendEvent(view.viewport(), &help);
            if (!tips || QToolTip::text() != CutTextTips::tipOf(index))
                cut << QStringLiteral("%1 (%2, %3)").arg(index.data().toString()).arg(r).arg(c);
            QToolTip::hideText();
        }
    }
    return cut;
}

void chooseLastNode(QTreeWidget& tree)
{
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_End);
}

} // namespace

class tst_ScreenFit : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(QGuiApplication::primaryScreen()->geometry() == Screen); }

    void unitWindowAndItsFigures()
    {
        const FixedToday today(QDate(2026, 12, 20));
        TestDir dir;
        QVERIFY(writeAllBytes(QStringLiteral("2026.dat"), yearFileOf(busyYear(3600, 2026))));
        ScriptedDialogs dialogs;
        TForm1 form(dialogs);
        form.show();
        auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("TVData"));
        QTRY_VERIFY(tree->currentItem());
        // The open faults and the figures are in view at start.
        const QTreeWidgetItem* last = tree->topLevelItem(tree->topLevelItemCount() - 1);
        QVERIFY(tree->viewport()->rect().contains(tree->visualItemRect(last)));
        QVERIFY(tree->viewport()->rect().contains(tree->visualItemRect(tree->currentItem())));
        QVERIFY2(offScreen(form).isEmpty(), qPrintable(offScreen(form).join(", ")));

        chooseLastNode(*tree);
        auto* figures = form.findChild<QTableView*>(QStringLiteral("StatisticsTable"));
        QTRY_VERIFY(figures->isVisible());
        QVERIFY2(offScreen(form).isEmpty(), qPrintable(offScreen(form).join(", ")));
        // The months' figures are never cut; a long cause is, with its tip.
        QVERIFY(!CutTextTips::isCut(figures, figures->model()->index(0, 0)));
        for (int c = 0; c < figures->model()->columnCount(); ++c)
            for (int r = 0; r < figures->model()->rowCount(); ++r)
                QVERIFY2(!CutTextTips::isCut(figures, figures->model()->index(r, c)),
                         qPrintable(figures->model()->index(r, c).data().toString()));
        auto* causes = form.findChild<QTableView*>(QStringLiteral("CausesTable"));
        QVERIFY2(cutWithoutTip(*causes).isEmpty(), qPrintable(cutWithoutTip(*causes).join(", ")));
    }

    // The tree's last nodes (the open faults, the handover, the figures) are
    // in view at start whatever the month; the chosen month with them where
    // the tree has the room (from February on; in January it lies just above).
    void lastNodesInView_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("chosenInView");
        QTest::newRow("January") << QDate(2027, 1, 3) << false;
        QTest::newRow("February") << QDate(2027, 2, 10) << true;
        QTest::newRow("June") << QDate(2027, 6, 15) << true;
        QTest::newRow("December") << QDate(2027, 12, 20) << true;
    }

    void lastNodesInView()
    {
        QFETCH(QDate, today);
        QFETCH(bool, chosenInView);
        const FixedToday fixed(today);
        TestDir dir;
        QVERIFY(writeAllBytes(QStringLiteral("2027.dat"), yearFileOf(busyYear(40, 2027))));
        ScriptedDialogs dialogs;
        TForm1 form(dialogs);
        form.show();
        auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("TVData"));
        QTRY_VERIFY(tree->currentItem());
        QCOMPARE(tree->currentItem()->parent(), tree->topLevelItem(0));
        QCOMPARE(tree->topLevelItem(0)->indexOfChild(tree->currentItem()), today.month() - 1);
        const QRect view = tree->viewport()->rect();
        for (int node = 1; node < tree->topLevelItemCount(); ++node)
            QVERIFY2(view.contains(tree->visualItemRect(tree->topLevelItem(node))),
                     qPrintable(tree->topLevelItem(node)->text(0)));
        if (chosenInView)
            QVERIFY(view.contains(tree->visualItemRect(tree->currentItem())));
    }

    void centreWindowWithManyUnits()
    {
        const FixedToday today(QDate(2027, 1, 3));
        TestDir dir;
        QByteArray names;
        for (int u = 0; u < 200; ++u) {
            const QByteArray suffix = "u" + QByteArray::number(u);
            QVERIFY(writeAllBytes(QStringLiteral("2026%1.dat").arg(QString::fromLatin1(suffix)),
                                  yearFileOf(busyYear(60 + u % 40, 2026))));
            names += suffix + " = " +
                     (u % 10 ? QStringLiteral("Звено %1").arg(u)
                             : QStringLiteral("Районно звено Северозападна България %1").arg(u))
                         .toUtf8() +
                     "\n";
        }
        QVERIFY(writeAllBytes(QStringLiteral("units.txt"), names));
        ScriptedDialogs dialogs;
        CentreWindow window(dialogs, dir.path());
        window.show();
        auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("TVData"));
        // No file of 2027 yet: the latest year with files opens.
        QTRY_VERIFY_WITH_TIMEOUT(tree->topLevelItemCount() > 0, 20000);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("2026"));
        QVERIFY2(offScreen(window).isEmpty(), qPrintable(offScreen(window).join(", ")));

        chooseLastNode(*tree);
        auto* figures = window.findChild<QTableView*>(QStringLiteral("StatisticsTable"));
        QTRY_VERIFY(figures->isVisible());
        QVERIFY2(offScreen(window).isEmpty(), qPrintable(offScreen(window).join(", ")));
        // The centre's row first, in sight above the 200 units.
        QCOMPARE(figures->model()->index(0, 0).data().toString(), QStringLiteral("Централа"));
        QVERIFY2(cutWithoutTip(*figures).isEmpty(), qPrintable(cutWithoutTip(*figures).join(", ")));
        auto* causes = window.findChild<QTableView*>(QStringLiteral("CausesTable"));
        QVERIFY2(cutWithoutTip(*causes).isEmpty(), qPrintable(cutWithoutTip(*causes).join(", ")));
    }
};

// The offscreen platform is given a screen of 1024 x 768 before the
// application starts.
int main(int argc, char** argv)
{
    QTemporaryFile screens;
    if (!screens.open())
        return 1;
    screens.write(R"({"screens": [{"name": "duty", "x": 0, "y": 0, "width": 1024, "height": 768,
                      "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    tst_ScreenFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenfit.moc"

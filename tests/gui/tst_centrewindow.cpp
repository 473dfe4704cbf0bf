// The centre's window in process: the tree, the search and the grid over a
// folder of two units' year files.
#include "gui/CentreWindow.h"
#include "support/FaultLines.h"
#include "support/FixedToday.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDir.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

class TestCentreWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void modelsAreConsistent();
    void clickOnTheChosenNodeEndsTheSearch();
    void escapeInTheSearchShowsTheNodeAgain();

private:
    void openWindow();
    QTreeWidget* tree() const
    {
        return m_window->findChild<QTreeWidget*>(QStringLiteral("TVData"));
    }
    QLineEdit* search() const { return m_window->findChild<QLineEdit*>(QStringLiteral("Esearch")); }
    QTableView* grid() const { return m_window->findChild<QTableView*>(QStringLiteral("SGData")); }
    int listedRows() const { return grid()->model()->rowCount(); }

    std::unique_ptr<TestDir> m_dir;
    std::unique_ptr<FixedToday> m_today;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<CentreWindow> m_window;
};

void TestCentreWindow::init()
{
    m_dir = std::make_unique<TestDir>();
    m_today = std::make_unique<FixedToday>(QDate(2026, 3, 1));
    QVERIFY(writeAllBytes(
        m_dir->filePath("2026abc.dat"),
        yearFileOf({faultLine({"01.02.2026", "08:00", "шум"}),
                    faultLine({"02.02.2026", "09:00", "авария", "02.02.2026", "10:00", "ток"})})));
    QVERIFY(writeAllBytes(m_dir->filePath("2026xyz.dat"),
                          yearFileOf({faultLine({"03.02.2026", "11:00", "шум в линията"})})));
    QVERIFY(writeAllBytes(m_dir->filePath("units.txt"), "abc = Изток\nxyz = Запад\n"));
}

void TestCentreWindow::cleanup()
{
    m_window.reset();
    m_today.reset();
    m_dir.reset();
    m_dialogs.calls.clear();
}

void TestCentreWindow::openWindow()
{
    m_window = std::make_unique<CentreWindow>(m_dialogs, m_dir->path());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The year's node is chosen once the folder is read.
    QVERIFY(QTest::qWaitFor([this] { return tree()->currentItem() && listedRows() == 3; }, 20000));
}

void TestCentreWindow::modelsAreConsistent()
{
    openWindow();
    const QList<QTableView*> views = m_window->findChildren<QTableView*>();
    QVERIFY(views.size() >= 2);
    for (QTableView* view : views) {
        QAbstractItemModelTester tester(view->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        search()->setText(QStringLiteral("шум"));
        search()->clear();
        if (QTest::currentTestFailed())
            return;
    }
}

// Before, only a change of the node ended a search here: a click on the node
// already chosen left the search listed, and an export then wrote the search.
void TestCentreWindow::clickOnTheChosenNodeEndsTheSearch()
{
    openWindow();
    search()->setText(QStringLiteral("шум"));
    QTRY_COMPARE(listedRows(), 2);
    QTreeWidgetItem* chosen = tree()->currentItem();
    const QRect place = tree()->visualItemRect(chosen);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, place.center());
    QCOMPARE(tree()->currentItem(), chosen);
    QCOMPARE(search()->text(), QString());
    QTRY_COMPARE(listedRows(), 3);
}

void TestCentreWindow::escapeInTheSearchShowsTheNodeAgain()
{
    openWindow();
    search()->setFocus();
    search()->setText(QStringLiteral("линията"));
    QTRY_COMPARE(listedRows(), 1);
    QTest::keyClick(search(), Qt::Key_Escape);
    QCOMPARE(search()->text(), QString());
    QTRY_COMPARE(listedRows(), 3);
}

QTEST_MAIN(TestCentreWindow)
#include "tst_centrewindow.moc"

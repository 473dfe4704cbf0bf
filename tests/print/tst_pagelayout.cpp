// Rows dealt out to pages.
#include "print/PageLayout.h"

#include <QtTest>

// Runs the free function paginate() over a table of cases and compares the run of rows it deals to
// each page. QtTest calls paginate_data() to fill the table, then paginate() for each row of it;
// the two metatype declarations let the vectors travel through the table.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<PageRows>)

class tst_PageLayout final : public QObject {
    Q_OBJECT
private slots:
    void paginate_data();
    void paginate();
};

void tst_PageLayout::paginate_data()
{
    QTest::addColumn<std::vector<double>>("heights");
    QTest::addColumn<double>("body");
    QTest::addColumn<std::vector<PageRows>>("pages");

    QTest::newRow("no rows: the headings alone")
        << std::vector<double>{} << 100.0 << std::vector<PageRows>{{0, 0}};
    QTest::newRow("all on one page")
        << std::vector<double>{10, 20, 30} << 100.0 << std::vector<PageRows>{{0, 3}};
    QTest::newRow("exactly full") << std::vector<double>{50, 50, 50} << 100.0
                                  << std::vector<PageRows>{{0, 2}, {2, 1}};
    QTest::newRow("a row that does not fit starts the next page")
        << std::vector<double>{40, 40, 30, 90, 15} << 100.0
        << std::vector<PageRows>{{0, 2}, {2, 1}, {3, 1}, {4, 1}};
    QTest::newRow("a row taller than the body has a page of its own")
        << std::vector<double>{10, 250, 10} << 100.0
        << std::vector<PageRows>{{0, 1}, {1, 1}, {2, 1}};
    QTest::newRow("first row taller than the body")
        << std::vector<double>{250} << 100.0 << std::vector<PageRows>{{0, 1}};
}

void tst_PageLayout::paginate()
{
    QFETCH(std::vector<double>, heights);
    QFETCH(double, body);
    QFETCH(std::vector<PageRows>, pages);
    // The leading :: is needed: inside this method the plain name means the method itself.
    const std::vector<PageRows> dealt = ::paginate(heights, body);
    QCOMPARE(dealt.size(), pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        QCOMPARE(dealt[p].first, pages[p].first);
        QCOMPARE(dealt[p].count, pages[p].count);
    }
}

QTEST_GUILESS_MAIN(tst_PageLayout)
#include "tst_pagelayout.moc"

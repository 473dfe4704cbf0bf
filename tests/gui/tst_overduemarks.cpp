// The overdue marks of the fault grid: the "!" before the number of an
// overdue fault, and the number whole in the grid's narrow number column.
#include "browse/GridModel.h"
#include "gui/OverdueMarks.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

constexpr int NumberColumnWidth = 35; // as the main window sets it

// The main window's font.
QFont windowFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(11);
    return font;
}

} // namespace

class tst_OverdueMarks final : public QObject {
    Q_OBJECT
private slots:
    void numberFits_data();
    void numberFits();
};

void tst_OverdueMarks::numberFits_data()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("one digit") << "7";
    QTest::newRow("three digits") << "301";
    QTest::newRow("four digits") << "1206";
    QTest::newRow("widest four digits") << "8888";
}

// The cell's size with its mark, as the delegate lays the text out for the
// cell, fits the cell: the number is never cut.
void tst_OverdueMarks::numberFits()
{
    QFETCH(QString, number);
    QTableView view;
    view.setFont(windowFont());
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), number);
    model.setData(model.index(0, 0), qlonglong(25 * 60), GridModel::OverdueRole);
    model.setData(model.index(1, 0), number);
    view.setModel(&model);
    auto* marks = new OverdueMarks(&view);
    view.setItemDelegate(marks);
    view.setColumnWidth(0, NumberColumnWidth);

    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.font = view.font();
    option.rect = view.visualRect(model.index(0, 0)); // the column less its grid line
    const QSize overdue = marks->sizeHint(option, model.index(0, 0));
    const QSize plain = marks->sizeHint(option, model.index(1, 0));
    QVERIFY2(overdue.width() > plain.width(), "no mark before the overdue fault's number");
    QVERIFY2(overdue.width() <= option.rect.width(),
             qPrintable(QStringLiteral("the marked number needs %1 pixels").arg(overdue.width())));
}

QTEST_MAIN(tst_OverdueMarks)
#include "tst_overduemarks.moc"

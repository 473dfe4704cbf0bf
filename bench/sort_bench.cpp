// Sorting the year node by each column heading in the main window: from the
// heading's release to the grid painted in the new order. Each column starts
// from the list in the year's order.
//   sort_bench [--file PATH | --faults N]
#include "BenchSupport.h"

#include "app/TForm1.h"
#include "browse/GridModel.h"
#include "utils/Clock.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTreeWidget>
#include <algorithm>

int main(int argc, char** argv)
{
    bench::prepareWindowEnvironment();
    QApplication app(argc, argv);
    const bench::Options options =
        bench::parseOptions(argc, argv, "sort_bench [--file PATH | --faults N]");
    bench::YearFolder folder(options);
    Clock::setFixedToday(QDate(folder.year(), 3, 15));

    bench::SilentDialogs dialogs;
    TForm1 form(dialogs, {});
    form.show();
    QApplication::processEvents();
    form.TVData->setCurrentItem(form.TVData->topLevelItem(0));
    form.TVDataChange();
    QApplication::processEvents();
    const int listed = form.grid()->filledRows();
    if (listed != form.Records.size())
        return 1;

    const QHeaderView& heading = *form.SGData->horizontalHeader();
    double slowest = 0;
    for (int column = 1; column <= 4; ++column) {
        const int x = heading.sectionViewportPosition(column) + heading.sectionSize(column) / 2;
        bench::Stopwatch watch;
        form.SGDataMouseUp(Qt::LeftButton, x, heading.height() / 2);
        form.SGData->viewport()->repaint();
        const double seconds = watch.seconds();
        slowest = std::max(slowest, seconds);
        const QByteArray key = "sort_column_" + QByteArray::number(column);
        bench::printFigure(key.constData(), seconds);
        form.SGRefresh(0);
        QApplication::processEvents();
    }
    bench::printFigure("sort_slowest", slowest);
    form.Records.clear(); // nothing unsaved: the window closes without a question
    return 0;
}

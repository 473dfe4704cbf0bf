// Opening the year and listing the year node in a window that has just
// started on an empty year: the first open of a fresh process. Also the
// memory the open year takes, against the size of its file.
//   open_bench [--file PATH | --faults N]
#include "BenchSupport.h"

#include "app/TForm1.h"
#include "browse/GridModel.h"
#include "utils/Clock.h"

#include <QApplication>
#include <QTreeWidget>

int main(int argc, char** argv)
{
    bench::prepareWindowEnvironment();
    QApplication app(argc, argv);
    const bench::Options options =
        bench::parseOptions(argc, argv, "open_bench [--file PATH | --faults N]");
    bench::YearFolder folder(options);
    Clock::setFixedToday(QDate(folder.year(), 3, 15));

    folder.hideFile();
    bench::SilentDialogs dialogs;
    TForm1 form(dialogs, {});
    form.show();
    QApplication::processEvents();
    folder.restoreFile();
    const qint64 before = bench::residentBytes();

    bench::Stopwatch watch;
    form.BopenClick();
    form.TVData->setCurrentItem(form.TVData->topLevelItem(0));
    form.TVDataChange();
    QApplication::processEvents();
    const double seconds = watch.seconds();
    const qint64 after = bench::residentBytes();
    if (form.grid()->filledRows() != form.Records.size() || form.Records.isEmpty())
        return 1;

    bench::printFigure("open", seconds);
    bench::printFigure("memory_ratio", double(after - before) / folder.fileSize());
    form.Records.clear();
    return 0;
}

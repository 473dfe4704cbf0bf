// The centre's window on a folder of many units' archives, as the centre
// meets it: the window opened on the year (every archive read and inflated,
// the figures drawn), a word typed into the search letter by letter, the
// statistics chosen in the tree. Each step's time and the longest the event
// loop stood still meanwhile; the memory the year takes against the text
// inflated. The caller warms the disk cache (bench/centre.sh reads the folder
// first).
//   centre_bench --folder DIR --year YEAR [--word WORD]
#include "BenchSupport.h"
#include "BenchWindow.h"

#include "centre/CentreFigures.h"
#include "centre/CentreFolder.h"
#include "centre/CentreYear.h"
#include "common/Clock.h"
#include "gui/CentreWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <cstdio>

namespace {

QString argument(const QStringList& arguments, const QString& name, const QString& fallback = {})
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

// Turns the event loop until the condition holds, sleeping while no event
// is due, as the program's own loop does.
template <typename Condition> void waitFor(Condition condition)
{
    while (!condition())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char** argv)
{
    bench::prepareWindowEnvironment(bench::Window::Centre);
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString folder = argument(arguments, QStringLiteral("--folder"));
    const int year = argument(arguments, QStringLiteral("--year"), QStringLiteral("2024")).toInt();
    const QString word = argument(arguments, QStringLiteral("--word"), QStringLiteral("кабел"));
    if (folder.isEmpty()) {
        std::fprintf(stderr, "centre_bench --folder DIR --year YEAR [--word WORD]\n");
        return 2;
    }
    Clock::setFixedToday(QDate(year, 12, 31));

    bench::SilentDialogs dialogs;
    const qint64 before = bench::residentBytes();
    CentreWindow window(dialogs, folder);
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("TVData"));
    auto* search = window.findChild<QLineEdit*>(QStringLiteral("Esearch"));
    auto* grid = window.findChild<QTableView*>(QStringLiteral("SGData"));
    auto* year_ = window.findChild<QWidget*>(QStringLiteral("SEyear"));
    {
        const bench::StallMeter meter;
        bench::Stopwatch watch;
        window.show();
        waitFor([&] { return tree->topLevelItemCount() > 0 && year_->isEnabled(); });
        bench::printFigure("open", watch.seconds());
        bench::printFigure("stall_open", meter.longestSeconds());
    }
    bench::printFigure("faults", grid->model()->rowCount());

    {
        const bench::StallMeter meter;
        double slowest = 0;
        for (qsizetype n = 1; n <= word.size(); ++n) {
            bench::Stopwatch watch;
            search->setText(word.left(n));
            slowest = std::max(slowest, watch.seconds());
            // The event loop turns between two keys, as it does while one types.
            QApplication::processEvents();
        }
        bench::printFigure("search_keystroke", slowest);
        bench::printFigure("search_found", grid->model()->rowCount());
        bench::printFigure("stall_search", meter.longestSeconds());
    }
    {
        search->clear();
        const bench::StallMeter meter;
        bench::Stopwatch watch;
        tree->setCurrentItem(tree->topLevelItem(tree->topLevelItemCount() - 1));
        QApplication::processEvents();
        bench::printFigure("statistics_node", watch.seconds());
        bench::printFigure("stall_statistics", meter.longestSeconds());
    }
    // What the window holds once it has read, searched and counted.
    const double heldBytes = double(bench::residentBytes() - before);

    // The statistics alone, as the window draws them at each open, and the
    // size of the text inflated.
    qint64 textBytes = 0;
    CentreFolderRead read = readCentreYear({folder}, year);
    for (const UnitYear& unit : read.units)
        textBytes += unit.text.size();
    const CentreYear centre(std::move(read), year, {});
    bench::Stopwatch watch;
    const CentreFigures figures = computeCentreFigures(centre, Clock::now());
    bench::printFigure("statistics", watch.seconds());
    bench::printFigure("text_mb", double(textBytes) / (1 << 20));
    bench::printFigure("memory_ratio", heldBytes / double(textBytes));
    return figures.units.empty() ? 1 : 0;
}

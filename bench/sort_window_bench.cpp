// Sorting the year node of a 100,000-fault year in the window, by a heading
// release on each column, with the grid's reset and first repaint.
// Run by hand: ./sort_window_bench [faults] (offscreen; HOME, the
// configuration folder and the working directory are temporary).
#include "app/TForm1.h"
#include "sort_faults.h"
#include "utils/Clock.h"
#include "utils/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTreeWidget>
#include <functional>

using namespace sortbench;

namespace {

// Answers at once with No or an empty optional, so no dialog waits for a user who is not there.
class SilentDialogs final : public Dialogs {
public:
    void message(Kind, const QString&) override {}
    Answer question(const QString&) override { return Answer::No; }
    std::optional<QString> saveFileName(const QString&, const QString&) override { return {}; }
    std::optional<QString> password(const QString&, const QString&) override { return {}; }
};

// Runs the event loop until the condition holds or two minutes have passed. The condition is asked
// once more at the end, so false means it did not hold even then.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // processEvents returns at once when nothing is pending; the pause keeps the loop from
        // using a whole processor.
        QThread::msleep(5);
    }
    return done();
}

// Handling one event can post another, such as a repaint after a layout, so one pass may not be
// enough.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first and so destroyed last: the folder outlives the form and the application that
    // use it.
    QTemporaryDir home;
    // The platform is chosen when QApplication is constructed, so the environment has to be set
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QDir::setCurrent(home.path());
    QApplication app(argc, argv);
    const int faults = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTextStream out(stdout);

    FaultGenerator generator(2024);
    // The relative name lands in the temporary folder, made the working directory above.
    QFile file(QStringLiteral("2024.dat"));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < faults; ++i)
        file.write(generator.record() + "\r\n");
    // Closing writes out what is still buffered, so the form finds the whole year.
    file.close();
    Clock::setFixedToday(QDate(2024, 3, 1));

    SilentDialogs dialogs;
    TForm1 form(dialogs, {});
    form.show();
    // The form's own first load has to show rows before the year node is chosen and timed. Exit
    // codes 2 and 3 tell which of the two waits ran out.
    if (!waitFor([&] { return form.grid()->filledRows() > 0; }))
        return 2;
    QElapsedTimer wall;
    wall.start();
    form.TVData->setCurrentItem(form.TVData->topLevelItem(0));
    if (!waitFor([&] { return form.grid()->filledRows() == faults; }))
        return 3;
    out << "faults: " << faults << ", locale: " << QLocale::system().name()
        << "; year node loaded in " << wall.elapsed() << " ms wall (with the 50 ms delay)\n";
    out << "column  release to sorted (cpu ms, wall ms)  repaint (wall ms)  reload (wall ms)\n";

    const QHeaderView& heading = *form.SGData->horizontalHeader();
    for (int column = 1; column <= 4; ++column) {
        // The middle of the section: one that starts at 100 and is 80 wide gives 140.
        const int x = heading.sectionViewportPosition(column) + heading.sectionSize(column) / 2;
        CpuTimer cpu;
        wall.restart();
        // The handler is called directly, so the sort figures hold only what it does before it
        // returns; painting left to the event loop falls into the next figure.
        form.SGDataMouseUp(Qt::LeftButton, x, heading.height() / 2);
        const double sortCpu = cpu.restart();
        // Each restart closes one phase and opens the next, so sort, repaint and reload follow
        // without a gap.
        const qint64 sortWall = wall.restart();
        settle();
        const qint64 paintWall = wall.restart();
        form.SGRefresh(0);
        settle();
        const qint64 reloadWall = wall.restart();
        // A field width holds for every later item, so it is set back to 0 before the line break,
        // which would be padded too.
        out << qSetFieldWidth(6) << column << qSetFieldWidth(20) << qRound(sortCpu)
            << qSetFieldWidth(10) << sortWall << qSetFieldWidth(19) << paintWall
            << qSetFieldWidth(18) << reloadWall << qSetFieldWidth(0) << "\n";
        out.flush();
    }
    form.Records.clear(); // nothing unsaved: close without a question
    return 0;
}

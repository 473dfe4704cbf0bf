// Opening a year of N faults and listing the whole year in the grid, then a
// save (sort and write), through the main window. Prints times and memory.
//
//   open_save_bench [N=100000] [runs=5]
#include "FaultGenerator.h"

#include "app/TForm1.h"
#include "browse/GridModel.h"
#include "records/RecordSort.h"
#include "records/YearFile.h"
#include "utils/Clock.h"
#include "utils/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

namespace {

// Answers every dialog at once, so no run waits for a user: questions get No, file names and
// passwords none. Messages go to stderr, apart from the figures on stdout.
class SilentDialogs final : public Dialogs {
public:
    void message(Kind, const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    Answer question(const QString&) override { return Answer::No; }
    std::optional<QString> saveFileName(const QString&, const QString&) override { return {}; }
    std::optional<QString> password(const QString&, const QString&) override { return {}; }
};

// Resident memory now, or -1 if it cannot be read. From "VmRSS:   51200 kB", mid(6) drops the
// label, trimming the padding, and the first piece is 51200.
long rssKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Sorts its own copy, so the caller's order stays. Needs at least one value; of an even count it
// takes the upper middle one, the third of four.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    // Must come before QApplication, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    // The bare file names used from here on resolve in the temporary folder, which is deleted at
    // the end.
    QDir::setCurrent(dir.path());
    Clock::setFixedToday(QDate(2024, 3, 15));
    const RecordList lines = generateFaults(count, 2024);
    writeYearFile("2024.dat", lines);
    const qint64 fileSize = QFileInfo("2024.dat").size();

    std::vector<double> openTimes, saveTimes, clickTimes;
    long emptyWindowKiB = 0, openedKiB = 0, firstEmptyWindowKiB = 0;
    for (int run = 0; run < runs; ++run) {
        SilentDialogs dialogs;
        // The year is out of the way while the window is built, so the memory reading below is of
        // a window without it; it is put back before the open click.
        QDir().rename("2024.dat", "keep.dat");
        TForm1 form(dialogs, {});
        form.show();
        QApplication::processEvents();
        // Later runs set this back to the first run's reading, so the last printed line subtracts
        // two readings of the same run.
        emptyWindowKiB = rssKiB();
        if (run == 0)
            firstEmptyWindowKiB = emptyWindowKiB;
        QDir().rename("keep.dat", "2024.dat");

        QElapsedTimer timer;
        timer.start();
        form.BopenClick();
        form.TVData->setCurrentItem(form.TVData->topLevelItem(0));
        form.TVDataChange();
        // Handles the pending events inside the timed span, so that repainting the grid counts
        // too.
        QApplication::processEvents();
        openTimes.push_back(timer.nsecsElapsed() / 1e6);
        if (run == 0) // later runs reuse memory the first one took
            openedKiB = rssKiB();
        else
            emptyWindowKiB = firstEmptyWindowKiB;
        if (form.grid()->filledRows() != count)
            return 1;

        // The local half of the save: sort and write.
        timer.restart();
        const RecordList sorted = sortedRecords(form.Records);
        // Overwrites the generated file, so later runs open the sorted lines.
        writeYearFile("2024.dat", sorted);
        saveTimes.push_back(timer.nsecsElapsed() / 1e6);
        // The whole click: the local half, then the archive (the upload that
        // follows fails at once: no server is set up).
        form.Label17->show();
        timer.restart();
        form.BsaveClick();
        // Taken as BsaveClick returns; the wait below is not counted.
        clickTimes.push_back(timer.nsecsElapsed() / 1e6);
        // The save goes on through the event loop after the click, and the button enabled again
        // marks its end. The form must outlive that, so it is closed only afterwards.
        while (!form.Bsave->isEnabled())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        form.Label17->hide();
        form.close();
    }
    std::printf("faults %d, file %.1f MB, %d runs\n", count, fileSize / 1e6, runs);
    std::printf("open + list year node: median %.0f ms (min %.0f, max %.0f)\n", median(openTimes),
                *std::min_element(openTimes.begin(), openTimes.end()),
                *std::max_element(openTimes.begin(), openTimes.end()));
    std::printf("save (sort + write):   median %.0f ms (min %.0f, max %.0f)\n", median(saveTimes),
                *std::min_element(saveTimes.begin(), saveTimes.end()),
                *std::max_element(saveTimes.begin(), saveTimes.end()));
    std::printf("save click with archive: median %.0f ms (min %.0f, max %.0f)\n", median(clickTimes),
                *std::min_element(clickTimes.begin(), clickTimes.end()),
                *std::max_element(clickTimes.begin(), clickTimes.end()));
    // Both readings are in KiB and the file size in bytes: 51200 KiB more with a 20,000,000 byte
    // file prints 50.0 MB and 2.62 x.
    std::printf("memory above the empty window: %.1f MB (%.2f x the file)\n",
                (openedKiB - emptyWindowKiB) / 1024.0,
                (openedKiB - emptyWindowKiB) * 1024.0 / fileSize);
    return 0;
}

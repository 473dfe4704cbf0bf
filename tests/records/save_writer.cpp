// Another Quendar on the same year file, for the tests of the save:
//
//   save_writer add <file> <tag> <count>
//       opens the year, then adds <count> faults one by one (their
//       descriptions "<tag> 1", "<tag> 2"...), saving after each; a refused
//       save is told on stderr and the next one saves what is unsaved. Ends 0
//       when the last save wrote everything.
//   save_writer hold <file>
//       takes the lock that a save of <file> holds, says "locked" and waits
//       to be ended.
#include "records/FaultYear.h"
#include "records/YearSave.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QThread>

#include <cstdio>

namespace {

QByteArray faultLine(const QByteArray& tag, int number)
{
    const int day = 1 + number % 28;
    const int month = 1 + number / 28 % 12;
    return QString::asprintf("%02d.%02d.2026^%02d:%02d^", day, month, number / 60 % 24, number % 60)
               .toLatin1() +
           tag + ' ' + QByteArray::number(number) + "^^^^^^";
}

int addFaults(const QString& fileName, const QByteArray& tag, int count)
{
    FaultYear year;
    if (!year.open(fileName, 2026).ok())
        return 2;
    for (int i = 1; i <= count; ++i) {
        year.add(faultLine(tag, i));
        const SaveResult saved = year.save(fileName);
        if (!saved.ok())
            std::fprintf(stderr, "%s\n", saved.message.toLocal8Bit().constData());
    }
    for (int tries = 0; year.isUnsaved() && tries < 20; ++tries)
        year.save(fileName);
    return year.isUnsaved() ? 1 : 0;
}

int holdLock(const QString& fileName)
{
    QLockFile lock(yearLockFileName(fileName));
    if (!lock.tryLock(0))
        return 2;
    std::puts("locked");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == "add")
        return addFaults(args.at(2), args.at(3).toLocal8Bit(), args.at(4).toInt());
    if (args.size() == 3 && args.at(1) == "hold")
        return holdLock(args.at(2));
    return 2;
}

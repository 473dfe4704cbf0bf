#include "records/YearSave.h"

#include "records/RecordSort.h"

#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const QString NothingSaved = QStringLiteral("\r\nДанните не са записани.");

YearSave refused(const QString& text)
{
    YearSave done;
    done.written.fail(text);
    return done;
}

QString unsettledRefusal(const QString& fileName)
{
    return QStringLiteral("Файлът „%1“ се записва в момента от друга програма: докато се четеше, "
                          "той се променяше или последният му ред не беше завършен.")
               .arg(fileName) +
           NothingSaved +
           QStringLiteral(" Обединяването с непълно копие би загубило повреди. Запазете отново, "
                          "когато другата програма завърши.");
}

QString keepsBeingReplacedRefusal(const QString& fileName)
{
    return QStringLiteral("Файлът „%1“ беше заменян от друга програма отново и отново, докато "
                          "се записваше.")
               .arg(fileName) +
           NothingSaved + QStringLiteral(" Запазете отново след малко.");
}

// Reads the file again for the save. A read that may have caught another
// program writing it is read again until the file stands still; Read is
// returned only for a read that can be merged. `settled` is false when the
// file did not stand still within the rules' wait.
ReadOutcome readSettled(const QString& fileName, const YearFileStamp& known, const SaveRules& rules,
                        RecordList& lines, YearFileStamp& stamp, QString& error, bool& settled)
{
    settled = true;
    const Clock::time_point deadline = Clock::now() + rules.settleWait;
    for (;;) {
        const ReadOutcome outcome = readYearFile(fileName, lines, &error, &stamp);
        // What was written here last, byte for byte, needs no merge.
        if (outcome != ReadOutcome::Read || stamp.sameAs(known))
            return outcome;
        // Changed by another program, which may still be writing it: whole
        // only once nothing more comes for a while. Its time is not compared
        // with this computer's clock: a shared drive's clock may differ.
        std::this_thread::sleep_for(rules.quietTime);
        if (stamp.whole && fileStateOf(fileName) == stamp.state)
            return outcome;
        if (Clock::now() >= deadline) {
            settled = false;
            return ReadOutcome::Failed;
        }
    }
}

QString backupNotice(const QString& fileName)
{
    return QStringLiteral("\r\nГодината, както беше в тази програма преди обединяването, е "
                          "запазена във файла „%1“.")
        .arg(yearBackupFileName(fileName));
}

} // namespace

QString yearBackupFileName(const QString& fileName)
{
    return fileName + QStringLiteral(".bak");
}

YearSave saveYearFile(const QString& fileName, const RecordList& mine, const RecordList& base,
                      const YearFileStamp& read, const SaveRules& rules)
{
    // Held from the read to the rename: another Quendar's save waits, and
    // the file it then reads holds this one's faults.
    YearFileLock lock(fileName);
    if (!lock.take(rules.lockWait)) {
        return refused(
            lock.refusal(QStringLiteral("записан")) + NothingSaved +
            (lock.heldByAnother() ? QStringLiteral(" Запазете отново след малко.") : QString()));
    }

    bool backedUp = false;
    for (int round = 1;; ++round) {
        // The file is read again right before it is replaced: what another
        // program wrote into it since it was read here is merged, not lost.
        RecordList theirs;
        YearFileStamp now;
        QString error;
        bool settled = true;
        const ReadOutcome outcome = readSettled(fileName, read, rules, theirs, now, error, settled);
        if (!settled)
            return refused(unsettledRefusal(fileName));
        if (outcome == ReadOutcome::Failed)
            return refused(error + QStringLiteral("\r\nДанните не са записани: файлът трябва да "
                                                  "бъде прочетен преди записа, за да не се "
                                                  "загуби нищо от него."));
        YearSave done;
        const bool changedElsewhere = outcome == ReadOutcome::Read && !now.sameAs(read);
        const RecordList merged =
            changedElsewhere ? mergeYearLines(base, mine, theirs, &done.written.merged) : mine;
        theirs.clear();
        done.sorted = sortedRecords(merged);

        const bool backup = done.written.merged.droppedByOther > rules.backupAfterDropped;
        if (backup && !backedUp) {
            const Outcome kept = writeYearFile(yearBackupFileName(fileName), sortedRecords(mine));
            if (!kept.ok())
                return refused(kept.message + QStringLiteral("\r\nДанните не са записани: "
                                                             "обединяването премахва повреди и "
                                                             "преди това годината се пази в този "
                                                             "файл."));
            backedUp = true;
        }

        // The file as read, or none: anything else is another program's.
        const FileState expected = outcome == ReadOutcome::Read ? now.state : FileState{};
        const auto stillAsRead = [&] {
            if (rules.beforeReplace)
                rules.beforeReplace();
            return fileStateOf(fileName) == expected;
        };
        static_cast<Outcome&>(done.written) =
            writeYearFile(fileName, done.sorted, &done.stamp, stillAsRead);
        if (done.written.ok()) {
            if (done.written.merged.changedAnything())
                done.written.notice = mergeNotice(fileName, done.written.merged) +
                                      (backedUp ? backupNotice(fileName) : QString());
            return done;
        }
        if (!done.written.message.isEmpty())
            return done;
        if (round >= rules.replaceRounds)
            return refused(keepsBeingReplacedRefusal(fileName));
    }
}

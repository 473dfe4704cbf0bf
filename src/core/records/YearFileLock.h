#pragma once

#include <QLockFile>
#include <QString>
#include <chrono>

// The lock file beside a year file ("2026.dat.lock") that one program at a
// time holds while it reads the year file and replaces it, or packs it into
// the archive: another Quendar using the same folder, on this computer or on
// another one, waits for it. A lock file works on a shared drive, where locks
// of the file system itself may not.
class YearFileLock final {
    Q_DISABLE_COPY_MOVE(YearFileLock)
public:
    // How long a save or an archive waits for another program's.
    static constexpr std::chrono::milliseconds Wait{10000};

    explicit YearFileLock(const QString& yearFileName);
    // Released, and its file removed, when the object goes.
    ~YearFileLock() = default;

    // Takes the lock, waiting up to `wait` for another program to release
    // it. A lock left by a process of this computer that no longer runs is
    // taken over, and so is one older than any save takes (five minutes), as
    // a program on another computer may have left it.
    bool take(std::chrono::milliseconds wait = Wait);
    // Why take() failed: a sentence about the year file that ends in
    // `notNow` ("записан", "архивиран"): another copy of the program holds
    // the lock (with its computer and process when the lock file tells), or
    // the lock file cannot be made.
    QString refusal(const QString& notNow) const;
    // take() failed because another program holds the lock.
    bool heldByAnother() const { return m_lock.error() == QLockFile::LockFailedError; }

private:
    QString m_yearFileName;
    QLockFile m_lock;
};

// "2026.dat.lock"
QString yearLockFileName(const QString& yearFileName);

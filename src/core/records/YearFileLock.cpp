#include "records/YearFileLock.h"

#include <QFileInfo>

namespace {

// Older than any save holds it: each of a save's waits is bounded, and far
// shorter.
constexpr std::chrono::milliseconds StaleLockTime{5 * 60 * 1000};

} // namespace

QString yearLockFileName(const QString& yearFileName)
{
    return yearFileName + QStringLiteral(".lock");
}

YearFileLock::YearFileLock(const QString& yearFileName)
    : m_yearFileName(yearFileName), m_lock(yearLockFileName(yearFileName))
{
    m_lock.setStaleLockTime(StaleLockTime);
}

bool YearFileLock::take(std::chrono::milliseconds wait)
{
    return m_lock.tryLock(wait);
}

QString YearFileLock::refusal(const QString& notNow) const
{
    const QString lockName = yearLockFileName(m_yearFileName);
    switch (m_lock.error()) {
    case QLockFile::NoError:
    case QLockFile::LockFailedError:
        break;
    case QLockFile::PermissionError:
        return QStringLiteral("Файлът „%1“ не може да бъде %2: файлът за заключване „%3“ не може "
                              "да бъде създаден в папката му (няма права за достъп до нея).")
            .arg(m_yearFileName, notNow, lockName);
    case QLockFile::UnknownError:
        return QStringLiteral("Файлът „%1“ не може да бъде %2: файлът за заключване „%3“ не може "
                              "да бъде създаден в папката му.")
            .arg(m_yearFileName, notNow, lockName);
    }
    qint64 pid = 0;
    QString host;
    QString program;
    const QString holder = m_lock.getLockInfo(&pid, &host, &program)
                               ? QStringLiteral(" (програмата „%1“ на компютъра „%2“, процес %3)")
                                     .arg(QFileInfo(program).fileName(), host)
                                     .arg(pid)
                               : QString();
    return QStringLiteral("Файлът „%1“ се записва в момента от друго копие на програмата%2 и не "
                          "може да бъде %3 сега.")
        .arg(m_yearFileName, holder, notNow);
}

#include "centre/CentreFetch.h"

#include "centre/FetchTexts.h"
#include "common/Clock.h"
#include "common/FolderWriter.h"
#include "delivery/ConnectionTexts.h"
#include "settings/CertificatePin.h"
#include "settings/FileSuffix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

const QString ArchiveEnd = QStringLiteral(".dat.zip");

QString quoted(const QString& name)
{
    return QStringLiteral("„") + name + QStringLiteral("“");
}

// A server's time of a file, when it can be one: not before 1970 and not more
// than a day ahead of the centre's clock (no time zone is that far off; a
// server's clock that is, or a stamp such as 9999-12-31, tells nothing).
std::optional<QDateTime> plausibleServerTime(const std::optional<QDateTime>& time)
{
    if (!time || *time < QDateTime::fromSecsSinceEpoch(0, Qt::UTC) ||
        *time > Clock::now().addDays(1))
        return std::nullopt;
    return time;
}

} // namespace

CentreFetch::CentreFetch(QObject* parent) : QObject(parent)
{
    // Lets the outcome travel through a queued signal.
    qRegisterMetaType<FetchOutcome>();
    m_client = new FtpClient(this);
    m_timer = new QTimer(this);
    m_timer->setInterval(TickMs);
    connect(m_client, &FtpClient::finished, this, &CentreFetch::operationFinished);
    connect(m_timer, &QTimer::timeout, this, &CentreFetch::tick);
}

CentreFetch::~CentreFetch() = default;

std::optional<QString> CentreFetch::archiveSuffix(const QString& name, int year)
{
    const QString prefix = QString::number(year);
    if (!name.startsWith(prefix) || !name.endsWith(ArchiveEnd) ||
        name.size() < prefix.size() + ArchiveEnd.size() || name.contains(QLatin1String("..")))
        return std::nullopt;
    const QString suffix = name.mid(prefix.size(), name.size() - prefix.size() - ArchiveEnd.size());
    if (fileSuffixProblem(suffix))
        return std::nullopt;
    return suffix;
}

void CentreFetch::start(const SettingsValues& settings, int year, const QString& cacheFolder)
{
    // Ends a fetch still running and moves m_serial on, before the state below is cleared for the
    // new one.
    abort();
    m_settings = settings;
    m_year = year;
    m_cacheFolder = cacheFolder;
    m_outcome = {};
    m_archives.clear();
    m_toFetch.clear();
    m_checked = m_fetchedUpTo = 0;
    m_reconnects = 0;
    m_bytesDone = m_bytesTotal = 0;
    m_phase = Phase::Starting;
    // begin() runs from the event loop, after start() has returned. If abort() or another start()
    // comes in between, m_serial has moved on, say from 5 to 6, and the timer that holds 5 does
    // nothing.
    const quint64 serial = m_serial;
    QTimer::singleShot(0, this, [this, serial] {
        if (serial == m_serial && m_phase == Phase::Starting)
            begin();
    });
}

void CentreFetch::abort()
{
    // Makes a begin() still waiting in the event loop void. No finished signal is emitted from
    // here, so whoever aborts must not wait for one.
    ++m_serial;
    m_timer->stop();
    m_client->abort();
    m_phase = Phase::Idle;
}

bool CentreFetch::stop()
{
    if (!running())
        return false;
    const bool decided = m_phase == Phase::Downloading;
    m_outcome.stopped = true;
    m_outcome.notFetched = decided ? int(m_toFetch.size() - m_fetchedUpTo) : int(m_archives.size());
    abort();
    emit finished(m_outcome);
    return true;
}

// The settings are checked before anything is sent, as for the upload: a
// setting that cannot be sent, a TLS setting that cannot be read or a pin that
// is none stops the fetch before any connection.
void CentreFetch::begin()
{
    configureClient();
    if (const std::optional<FtpClient::SettingFault> fault = m_client->unsendableSetting())
        return fail(FetchOutcome::Failure::Settings, unsendableSettingText(*fault));
    if (const std::optional<QString> unsafe = unsafeConnectionSetting(m_settings))
        return fail(FetchOutcome::Failure::Settings, *unsafe);
    if (const std::optional<QString> problem = cacheFolderProblem())
        return fail(FetchOutcome::Failure::CacheFolder, *problem);
    m_phase = Phase::LoggingIn;
    emit stepText(QStringLiteral("Връзка със сървъра %1…").arg(quoted(m_settings.host)));
    emit progress(0, 0);
    m_client->connectToServer();
}

// The cache is made readable by its owner only; a cache that is a link, or
// a folder of another user, is never written in.
std::optional<QString> CentreFetch::cacheFolderProblem() const
{
    const QString folder = QDir::toNativeSeparators(m_cacheFolder);
    using Fault = FolderWriter::FolderFault;
    const Fault fault =
        m_cacheFolder.isEmpty() ? Fault::Missing : FolderWriter::makeFolder(m_cacheFolder);
    switch (fault) {
    case Fault::None:
        return std::nullopt;
    case Fault::Link:
    case Fault::NotOwned:
        return QStringLiteral("Папката „%1“ за изтеглените файлове е %2. В нея не се записва "
                              "нищо; нищо не е изтеглено.")
            .arg(folder, FolderWriter::folderFaultText(fault));
    case Fault::Missing:
    case Fault::NotFolder:
    case Fault::Unreadable:
        break;
    }
    return QStringLiteral("Папката „%1“ за изтеглените файлове не може да бъде създадена.")
        .arg(folder);
}

void CentreFetch::configureClient()
{
    m_client->setServer(ftpServerOf(m_settings));
    m_client->setHostFileName(QString());
}

QString CentreFetch::cachePath(const QString& name) const
{
    return QDir(m_cacheFolder).filePath(name);
}

// --- the steps -------------------------------------------------------------------

void CentreFetch::operationFinished(FtpClient::Operation operation, bool ok)
{
    using Op = FtpClient::Operation;
    // finish() has already gone to Idle when QUIT is answered, so this is handled before the
    // phases. If QUIT failed and the connection still stands, it is cut.
    if (operation == Op::Quit) {
        if (!ok && m_client->connected())
            m_client->abort();
        return;
    }
    // An answer that does not belong to the current phase is dropped, so a late one cannot move
    // the chain on.
    switch (m_phase) {
    case Phase::LoggingIn:
        return loginStepFinished(operation, ok);
    case Phase::Listing:
        if (operation != Op::List)
            return;
        if (!ok)
            return fail(FetchOutcome::Failure::Listing, listingFailedText(*m_client),
                        m_client->refusalCode());
        return takeListing();
    case Phase::Checking:
        return queryFinished(operation, ok);
    case Phase::Downloading:
        if (operation == Op::Download)
            downloadFinished(ok);
        return;
    case Phase::Idle:
    case Phase::Starting:
        return;
    }
}

// Connect, TYPE I and CWD: at the start, and again after a lost connection.
void CentreFetch::loginStepFinished(FtpClient::Operation operation, bool ok)
{
    using Op = FtpClient::Operation;
    if (!ok && m_reconnects > 0)
        return giveUpFiles(reconnectFailedText());
    switch (operation) {
    case Op::Connect:
        if (!ok) {
            const bool login = m_client->greeted() && m_client->refusalCode() != 0 &&
                               m_client->tlsFailure() == FtpClient::TlsFailure::None;
            return fail(login ? FetchOutcome::Failure::Login : FetchOutcome::Failure::Connect,
                        fetchConnectFailedText(*m_client), m_client->refusalCode());
        }
        return m_client->setTransferType();
    case Op::TransferType:
        if (!ok)
            return fail(
                FetchOutcome::Failure::TransferType,
                fetchStepFailedText(QStringLiteral("Грешка при установяване на режим."), *m_client),
                m_client->refusalCode());
        return m_client->changeDirectory();
    case Op::ChangeDirectory:
        if (!ok)
            return fail(
                FetchOutcome::Failure::Directory,
                fetchStepFailedText(QStringLiteral("Грешка при смяна на директорията."), *m_client),
                m_client->refusalCode());
        return loggedIn();
    default:
        return;
    }
}

void CentreFetch::loggedIn()
{
    // A reconnect happens only after the listing was taken, so m_archives is kept and the server
    // is not asked for the list again.
    if (m_reconnects > 0) {
        // Back where the lost connection left off.
        if (m_checked < m_archives.size()) {
            m_phase = Phase::Checking;
            return checkNext();
        }
        // With m_checked at the end, decideDownloads has already run and m_toFetch is filled.
        // Going through it again would add the same archives twice.
        m_phase = Phase::Downloading;
        return downloadNext();
    }
    m_phase = Phase::Listing;
    emit stepText(QStringLiteral("Четене на списъка с файловете в сървъра…"));
    m_client->listDirectory();
}

// A new connection after the last one was lost, a few times in a fetch at most.
void CentreFetch::reconnect()
{
    // The count is set back in start() alone, so the limit holds for the fetch as a whole and not
    // for one archive.
    if (++m_reconnects > MaxReconnects)
        return giveUpFiles(reconnectFailedText());
    // Drops what is left of the old connection before the settings are given again and the login
    // starts anew.
    m_client->abort();
    configureClient();
    m_phase = Phase::LoggingIn;
    emit stepText(QStringLiteral("Нова връзка със сървъра %1…").arg(quoted(m_settings.host)));
    m_client->connectToServer();
}

// The year's archives among the files listed, each once, in name order.
void CentreFetch::takeListing()
{
    QSet<QString> seen;
    for (const FtpListEntry& entry : m_client->listing()) {
        if (!archiveSuffix(entry.name, m_year) || seen.contains(entry.name))
            continue;
        seen.insert(entry.name);
        m_archives.push_back(
            Archive{entry.name, entry.size, plausibleServerTime(entry.modified), false, false});
    }
    std::sort(m_archives.begin(), m_archives.end(),
              [](const Archive& a, const Archive& b) { return a.name < b.name; });
    m_outcome.found = int(m_archives.size());
    m_phase = Phase::Checking;
    checkNext();
}

// SIZE and MDTM for what the listing did not tell (NLST tells neither).
void CentreFetch::checkNext()
{
    // Sends at most one command and returns; queryFinished calls it again. An archive listed
    // without size and time is visited three times: SIZE is sent, then MDTM, then m_checked moves
    // on.
    while (m_checked < m_archives.size()) {
        Archive& archive = m_archives[m_checked];
        const bool askSize = !archive.size && !archive.sizeAsked;
        const bool askTime = !archive.modified && !archive.timeAsked;
        if (!askSize && !askTime) {
            ++m_checked;
            continue;
        }
        // m_checked has not moved, so the same archive is taken up after the new login.
        if (!m_client->connected())
            return reconnect();
        emit stepText(QStringLiteral("Проверка на %1 (%2 от %3)")
                          .arg(quoted(archive.name))
                          .arg(m_checked + 1)
                          .arg(m_archives.size()));
        m_client->setHostFileName(archive.name);
        if (askSize)
            return m_client->requestSize();
        return m_client->requestModificationTime();
    }
    decideDownloads();
}

void CentreFetch::queryFinished(FtpClient::Operation operation, bool ok)
{
    using Op = FtpClient::Operation;
    if ((operation != Op::Size && operation != Op::ModificationTime) ||
        m_checked >= m_archives.size())
        return;
    if (!ok && !m_client->connected())
        return reconnect(); // asked again over the new connection
    Archive& archive = m_archives[m_checked];
    if (operation == Op::Size) {
        archive.sizeAsked = true;
        archive.size = ok ? m_client->remoteSize() : std::nullopt;
    } else {
        archive.timeAsked = true;
        archive.modified = ok ? plausibleServerTime(m_client->remoteModified()) : std::nullopt;
    }
    checkNext();
}

// A size the server gives counts towards the total only within the bound of
// a download (a larger one fails at once): the sum of at most a listing's
// names of at most that size each cannot overflow.
qint64 CentreFetch::countedSize(const Archive& archive) const
{
    const qint64 size = archive.size.value_or(0);
    return size >= 0 && size <= m_client->maxDownloadBytes() ? size : 0;
}

void CentreFetch::decideDownloads()
{
    for (size_t i = 0; i < m_archives.size(); ++i) {
        if (unchangedInCache(m_archives[i]))
            ++m_outcome.unchanged;
        else {
            m_toFetch.push_back(i);
            m_bytesTotal += countedSize(m_archives[i]);
        }
    }
    m_phase = Phase::Downloading;
    emit progress(0, m_bytesTotal);
    m_timer->start();
    downloadNext();
}

// The cached copy is the server's file when it is a plain file of the
// server's size whose time is the server's, which a download sets. Without a
// time from the server that can be trusted, only the bytes tell: the archive
// is fetched again and compared (see sameSizeInCache()).
bool CentreFetch::unchangedInCache(const Archive& archive) const
{
    // Without both values a copy cannot be known to be the same, so it is downloaded again.
    if (!archive.size || !archive.modified)
        return false;
    const QFileInfo cached(cachePath(archive.name));
    // The time must be equal, not just as new: a copy changed locally to a later time is
    // downloaded again.
    return cached.isFile() && !cached.isSymLink() && cached.size() == *archive.size &&
           cached.lastModified().toUTC() == *archive.modified;
}

bool CentreFetch::sameSizeInCache(const Archive& archive) const
{
    const QFileInfo cached(cachePath(archive.name));
    return archive.size && cached.isFile() && !cached.isSymLink() && cached.size() == *archive.size;
}

void CentreFetch::downloadNext()
{
    while (m_fetchedUpTo < m_toFetch.size()) {
        const Archive& archive = m_archives[m_toFetch[m_fetchedUpTo]];
        const QString path = cachePath(archive.name);
        const QFileInfo cached(path);
        if (cached.isSymLink() || (cached.exists() && !cached.isFile())) {
            m_outcome.failedFiles.append({archive.name, notAFileText(m_cacheFolder)});
            m_bytesDone += countedSize(archive);
            ++m_fetchedUpTo;
            continue;
        }
        if (!m_client->connected())
            return reconnect();
        emit stepText(QStringLiteral("Изтегляне на %1 (%2 от %3)")
                          .arg(quoted(archive.name))
                          .arg(m_fetchedUpTo + 1)
                          .arg(m_toFetch.size()));
        m_client->setHostFileName(archive.name);
        m_client->setLocalFileName(path);
        m_client->setExpectedSize(archive.size);
        // The server's time on the copy tells the next fetch that it is the same file.
        m_client->setLocalModified(archive.modified);
        // Without that time, a copy whose bytes are the same is left as it was.
        m_client->setKeepIdenticalFile(!archive.modified && sameSizeInCache(archive));
        m_client->download();
        return;
    }
    finish();
}

void CentreFetch::downloadFinished(bool ok)
{
    const Archive& archive = m_archives[m_toFetch[m_fetchedUpTo]];
    if (ok) {
        if (m_client->downloadIdentical())
            ++m_outcome.unchanged;
        else
            m_outcome.fetched.append(archive.name);
        m_bytesDone += m_client->bytesReceived();
    } else {
        m_outcome.failedFiles.append({archive.name, downloadFailedText(*m_client, m_cacheFolder)});
        m_bytesDone += archive.size ? countedSize(archive) : m_client->bytesReceived();
    }
    ++m_fetchedUpTo;
    emit progress(m_bytesDone, std::max(m_bytesTotal, m_bytesDone));
    downloadNext();
}

void CentreFetch::tick()
{
    // m_bytesDone holds the archives already dealt with; the client adds what has come of the
    // current one.
    const qint64 done = m_bytesDone + m_client->bytesReceived();
    emit progress(done, std::max(m_bytesTotal, done));
}

// Every archive not fetched yet (every archive, when they were not all checked
// yet) is told as failed with the reason, and the fetch ends.
void CentreFetch::giveUpFiles(const QString& reason)
{
    // Before the decision nothing has been counted as unchanged or fetched, so naming every
    // archive as failed counts none twice. After it, those before m_fetchedUpTo already have their
    // result.
    const bool decided = m_checked >= m_archives.size();
    if (decided) {
        for (size_t i = m_fetchedUpTo; i < m_toFetch.size(); ++i)
            m_outcome.failedFiles.append({m_archives[m_toFetch[i]].name, reason});
    } else {
        for (const Archive& archive : m_archives)
            m_outcome.failedFiles.append({archive.name, reason});
    }
    m_fetchedUpTo = m_toFetch.size();
    // Ends through finish() and not fail(), so m_outcome.failure stays unset and what was
    // downloaded is still reported.
    finish();
}

void CentreFetch::finish()
{
    m_timer->stop();
    emit progress(m_bytesDone, std::max(m_bytesTotal, m_bytesDone));
    // The end is told without waiting for the answer to QUIT, which operationFinished takes in any
    // phase.
    if (m_client->connected())
        m_client->quit();
    m_phase = Phase::Idle;
    emit finished(m_outcome);
}

// The failure of the whole fetch. The connection is closed before anyone hears
// of it, so that nothing more happens on it while the user is told.
void CentreFetch::fail(FetchOutcome::Failure failure, const QString& text, int code)
{
    m_timer->stop();
    if (m_client->connected())
        m_client->abort();
    m_outcome.fail(failure, text, code);
    m_phase = Phase::Idle;
    emit finished(m_outcome);
}

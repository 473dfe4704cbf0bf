/*
 * Downloads one year's archives from an FTP server into a cache folder and skips those the cache
 * already holds. It works as a chain of steps: a command is given to m_client, the method returns,
 * and the client's finished signal leads operationFinished to the next step by m_phase. The path
 * runs from begin through the login, takeListing, checkNext, decideDownloads and downloadNext to
 * finish. m_checked and m_fetchedUpTo mark how far the work has come, so a new login after a lost
 * connection goes on from there. A failure of one archive is noted in m_outcome, while fail() ends
 * the whole fetch.
 */
#include "centre/CentreFetch.h"

#include "centre/FetchTexts.h"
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
    // The length test keeps the count given to mid() from falling below zero. For 2024,
    // "2024North.dat.zip" has 17 characters, and 17 - 4 - 8 leaves the 5 of "North".
    if (!name.startsWith(prefix) || !name.endsWith(ArchiveEnd) ||
        name.size() < prefix.size() + ArchiveEnd.size())
        return std::nullopt;
    const QString suffix = name.mid(prefix.size(), name.size() - prefix.size() - ArchiveEnd.size());
    // The name comes from the server's listing and later becomes a file name in the cache, so a
    // suffix with a problem is turned down here.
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

// The settings are checked before anything is sent, as for the upload: a
// setting that cannot be sent, a TLS setting that cannot be read or a pin that
// is none stops the fetch before any connection.
void CentreFetch::begin()
{
    // Comes first, because the check below looks at the settings the client holds.
    configureClient();
    if (const std::optional<FtpClient::SettingFault> fault = m_client->unsendableSetting())
        return fail(FetchOutcome::Failure::Settings, unsendableSettingText(*fault));
    if (const std::optional<QString> unsafe = unsafeConnectionSetting(m_settings))
        return fail(FetchOutcome::Failure::Settings, *unsafe);
    if (!prepareCacheFolder())
        return fail(FetchOutcome::Failure::CacheFolder,
                    QStringLiteral("Папката „%1“ за изтеглените файлове не може да бъде "
                                   "създадена.")
                        .arg(QDir::toNativeSeparators(m_cacheFolder)));
    m_phase = Phase::LoggingIn;
    emit stepText(QStringLiteral("Връзка със сървъра %1…").arg(quoted(m_settings.host)));
    emit progress(0, 0);
    m_client->connectToServer();
}

bool CentreFetch::prepareCacheFolder()
{
    // QDir takes an empty path for the current folder, and the archives would land there.
    if (m_cacheFolder.isEmpty())
        return false;
    const QFileInfo folder(m_cacheFolder);
    if (folder.isDir())
        return true;
    // exists() follows links, so a link whose target is gone counts as absent; isSymLink() catches
    // it before mkpath is tried.
    if (folder.exists() || folder.isSymLink() || !QDir().mkpath(m_cacheFolder))
        return false;
    // A folder made here is opened to its owner alone. One that was there before keeps the
    // permissions it has. If they cannot be set, the fetch fails as if the folder could not be
    // made.
    return QFile::setPermissions(m_cacheFolder, QFileDevice::ReadOwner |
                                                    QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
}

void CentreFetch::configureClient()
{
    m_client->setHostName(m_settings.host);
    m_client->setUserName(m_settings.user);
    m_client->setPassWord(m_settings.password);
    m_client->setHostDirName(m_settings.directory);
    // No archive is chosen yet: checkNext and downloadNext set the name before their commands.
    m_client->setHostFileName(QString());
    m_client->setPassive(m_settings.passive);
    m_client->setTls(m_settings.tls);
    m_client->setPinnedSha256(fingerprintDigest(m_settings.fingerprint));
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
    // After a reconnect a failed login step no longer fails the whole fetch: archives may have
    // been downloaded already, and those are kept in the outcome while the rest are told as
    // failed.
    if (!ok && m_reconnects > 0)
        return giveUpFiles(reconnectFailedText());
    switch (operation) {
    case Op::Connect:
        if (!ok) {
            // A server that greeted and then refused with a code, without a TLS failure, has
            // turned down the login: a 530 after the greeting is Login. A host that does not
            // answer is Connect.
            const bool login = m_client->greeted() && m_client->refusalCode() != 0 &&
                               m_client->tlsFailure() == FtpClient::TlsFailure::None;
            return fail(login ? FetchOutcome::Failure::Login : FetchOutcome::Failure::Connect,
                        fetchConnectFailedText(*m_client), m_client->refusalCode());
        }
        return m_client->setTransferType();
    case Op::TransferType:
        if (!ok)
            return fail(FetchOutcome::Failure::TransferType,
                        fetchStepFailedText(QStringLiteral("Грешка при установяване на режим."),
                                            *m_client),
                        m_client->refusalCode());
        return m_client->changeDirectory();
    case Op::ChangeDirectory:
        if (!ok)
            return fail(FetchOutcome::Failure::Directory,
                        fetchStepFailedText(QStringLiteral("Грешка при смяна на директорията."),
                                            *m_client),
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
        // The two flags tell that neither the size nor the time has been asked for yet.
        m_archives.push_back(Archive{entry.name, entry.size, entry.modified, false, false});
    }
    // m_toFetch will hold places in this vector, so its order must not change after this.
    std::sort(m_archives.begin(), m_archives.end(),
              [](const Archive& a, const Archive& b) { return a.name < b.name; });
    // Counts the archives on the server, those unchanged in the cache included.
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
    // The second test keeps m_checked a valid index for the access below.
    if ((operation != Op::Size && operation != Op::ModificationTime) ||
        m_checked >= m_archives.size())
        return;
    if (!ok && !m_client->connected())
        return reconnect(); // asked again over the new connection
    Archive& archive = m_archives[m_checked];
    if (operation == Op::Size) {
        // Set even when the server refused, or checkNext would send the same question without end.
        // A value that stays unknown makes unchangedInCache return false, so the archive is
        // downloaded.
        archive.sizeAsked = true;
        archive.size = ok ? m_client->remoteSize() : std::nullopt;
    } else {
        archive.timeAsked = true;
        archive.modified = ok ? m_client->remoteModified() : std::nullopt;
    }
    checkNext();
}

void CentreFetch::decideDownloads()
{
    for (size_t i = 0; i < m_archives.size(); ++i) {
        if (unchangedInCache(m_archives[i]))
            ++m_outcome.unchanged;
        else {
            m_toFetch.push_back(i);
            // An unknown size counts as 0, so the total can be too low; the progress signals later
            // raise it to the bytes done.
            m_bytesTotal += m_archives[i].size.value_or(0);
        }
    }
    m_phase = Phase::Downloading;
    emit progress(0, m_bytesTotal);
    // Runs until finish(), fail() or abort() stops it, and shows the progress within a download.
    m_timer->start();
    downloadNext();
}

// The cached copy is the server's file when it is a plain file of the
// server's size whose time is the server's, which a download sets.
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

void CentreFetch::downloadNext()
{
    while (m_fetchedUpTo < m_toFetch.size()) {
        const Archive& archive = m_archives[m_toFetch[m_fetchedUpTo]];
        const QString path = cachePath(archive.name);
        const QFileInfo cached(path);
        // A link or a folder under the archive's name is left alone and told as a failure. Its
        // size still counts as done, so that the gauge can reach its end.
        if (cached.isSymLink() || (cached.exists() && !cached.isFile())) {
            m_outcome.failedFiles.append({archive.name, notAFileText(m_cacheFolder)});
            m_bytesDone += archive.size.value_or(0);
            ++m_fetchedUpTo;
            continue;
        }
        // m_fetchedUpTo still points at this archive, so it is downloaded after the new login.
        if (!m_client->connected())
            return reconnect();
        emit stepText(QStringLiteral("Изтегляне на %1 (%2 от %3)")
                          .arg(quoted(archive.name))
                          .arg(m_fetchedUpTo + 1)
                          .arg(m_toFetch.size()));
        m_client->setHostFileName(archive.name);
        m_client->setLocalFileName(path);
        // Empty when neither the listing nor SIZE told the size.
        m_client->setExpectedSize(archive.size);
        m_client->download();
        // One download at a time: downloadFinished moves the index on and calls this again.
        return;
    }
    finish();
}

void CentreFetch::downloadFinished(bool ok)
{
    // m_fetchedUpTo is moved on below, so here it still names the archive that just ended.
    const Archive& archive = m_archives[m_toFetch[m_fetchedUpTo]];
    if (ok) {
        m_outcome.fetched.append(archive.name);
        // The server's time on the copy tells the next fetch that it is the same file.
        if (archive.modified) {
            QFile copy(cachePath(archive.name));
            if (copy.open(QIODevice::ReadOnly))
                copy.setFileTime(*archive.modified, QFileDevice::FileModificationTime);
        }
        m_bytesDone += m_client->bytesReceived();
    } else {
        m_outcome.failedFiles.append(
            {archive.name, downloadFailedText(*m_client, m_cacheFolder)});
        // A failed archive counts with its whole size where that is known: 150 bytes received of
        // 400 count as 400, which keeps the gauge in step with the total.
        m_bytesDone += archive.size.value_or(m_client->bytesReceived());
    }
    // Moves on after a failure too, so an archive is not tried twice. If the connection was lost,
    // downloadNext makes a new one for the next archive.
    ++m_fetchedUpTo;
    // If no size was known and 700 bytes came, this tells 700 of 700 and not 700 of 0.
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
    // The callers have already drawn text and code from the client, before the abort below could
    // change what it tells.
    m_timer->stop();
    if (m_client->connected())
        m_client->abort();
    m_outcome.failure = failure;
    m_outcome.text = text;
    m_outcome.code = code;
    m_phase = Phase::Idle;
    emit finished(m_outcome);
}

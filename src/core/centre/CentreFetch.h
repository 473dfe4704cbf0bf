#pragma once

#include "common/Outcome.h"
#include "delivery/FtpClient.h"
#include "settings/SettingsStore.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QTimer;

// How a fetch of the units' archives ended. It fails as a whole only where
// it could not reach the files (failedAt, and the message says why); an
// archive that could not be fetched is told among failedFiles.
struct FetchOutcome : Outcome {
    // Where the fetch failed as a whole; None when it reached the files.
    enum class Failure {
        None,
        Settings,     // a setting cannot be sent or read safely (TLS, the pin)
        CacheFolder,  // the cache folder cannot be made
        Connect,      // the connection, the greeting or the protected connection
        Login,        // the user name or the password refused
        TransferType, // TYPE I
        Directory,    // CWD
        Listing,      // the directory's listing
    };
    // An archive that could not be fetched; its cached copy, if any, is kept.
    struct FileFailure {
        QString name;   // the archive's name on the server
        QString reason; // what the user is told (Bulgarian)
    };

    Failure failedAt = Failure::None;
    int code = 0;        // the server's reply code behind that failure; 0 when none
    int found = 0;       // the year's archives the server lists
    QStringList fetched; // archives downloaded into the cache, in the order fetched
    int unchanged = 0;   // archives whose cached copy is already the server's
    QList<FileFailure> failedFiles;
    bool stopped = false; // stopped by the user: what was fetched before stays
    int notFetched = 0;   // archives still to fetch when it was stopped

    void fail(Failure where, const QString& text, int replyCode = 0)
    {
        Outcome::fail(text);
        failedAt = where;
        code = replyCode;
    }
};
Q_DECLARE_METATYPE(FetchOutcome)

// The centre's "Изтегли": the archives of one year that the units have
// uploaded (YYYY<suffix>.dat.zip in the directory of the FTP settings in
// force) are downloaded into a cache folder, so that the centre reads them
// there. The steps run one after the other as the FTP client reports their
// end, so the caller's event loop keeps running:
//
//   connect (with the upload's TLS and pin rules), TYPE I, CWD, the listing
//   (MLSD, or NLST with SIZE and MDTM for each archive), then for each
//   archive: nothing when the cached copy has the server's size and time,
//   else RETR into the cache, atomically. Then QUIT.
//
// The server's numbers are outside input too. A size beyond the bound of a
// download fails that archive and counts nothing towards the progress. A
// time before 1970 or more than a day ahead of the centre's clock is no time:
// such an archive is fetched and compared with the cached copy, which is kept
// as it was (and counted unchanged) when the bytes are the same. The copy
// takes the server's time; the folder reader never takes a file's time for
// later than the moment this machine wrote it (see common/OutsideFile.h), so
// a server's clock ahead cannot make a copy beat a year file written after it.
//
// Only names that are exactly a year's archive with a sound suffix are used as
// file names, and nothing is written outside the cache folder. A download that
// fails keeps the cached copy and is named in the outcome; the others go on
// (over a new connection when the last one was lost).
//
// Every fetch ends with exactly one finished(), unless it is aborted.
class CentreFetch final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CentreFetch)
public:
    static constexpr int TickMs = 100;
    // New connections a fetch makes after losing one, before it gives up.
    static constexpr int MaxReconnects = 3;

    explicit CentreFetch(QObject* parent = nullptr);
    ~CentreFetch() override;

    // The FTP client, for its port, timeouts and bounds.
    FtpClient& client() { return *m_client; }

    // Starts fetching the archives of `year` into cacheFolder (made, readable
    // by its owner only, when missing). Returns at once; every step, the checks
    // of the settings included, reports through finished(). A fetch under way
    // ends quietly first.
    void start(const SettingsValues& settings, int year, const QString& cacheFolder);
    // True from start() until finished().
    bool running() const { return m_phase != Phase::Idle; }
    // Ends every pending step at once, quietly: no finished() follows.
    void abort();
    // Ends the fetch at once, as the user's Стоп: the download under way is
    // dropped (its cached copy stays as it was), the copies fetched before
    // are kept, and finished() follows with `stopped` set. False when no
    // fetch runs.
    bool stop();

    // The suffix of a unit's archive of the year: name is exactly
    // "<year><suffix>.dat.zip", the suffix is sound (see FileSuffix.h) and the
    // name holds no "..".
    static std::optional<QString> archiveSuffix(const QString& name, int year);

signals:
    // Bytes of the whole fetch downloaded so far, of the total to download
    // (the sizes the server gave for the archives to fetch).
    void progress(qint64 bytesDone, qint64 bytesTotal);
    // What is being done, e.g. "Изтегляне на „2026abc.dat.zip“ (3 от 12)".
    void stepText(const QString& text);
    void finished(const FetchOutcome& outcome);

private:
    enum class Phase { Idle, Starting, LoggingIn, Listing, Checking, Downloading };

    // An archive the server lists, as far as it is known.
    struct Archive {
        QString name;
        std::optional<qint64> size;
        std::optional<QDateTime> modified; // UTC
        bool sizeAsked = false;            // SIZE has been answered
        bool timeAsked = false;            // MDTM has been answered
    };

    void begin();
    std::optional<QString> cacheFolderProblem() const;
    void configureClient();
    void operationFinished(FtpClient::Operation operation, bool ok);
    void loginStepFinished(FtpClient::Operation operation, bool ok);
    void loggedIn();
    void reconnect();
    void takeListing();
    void checkNext();
    void queryFinished(FtpClient::Operation operation, bool ok);
    void decideDownloads();
    bool unchangedInCache(const Archive& archive) const;
    bool sameSizeInCache(const Archive& archive) const;
    qint64 countedSize(const Archive& archive) const;
    void downloadNext();
    void downloadFinished(bool ok);
    void tick();
    void giveUpFiles(const QString& reason);
    void fail(FetchOutcome::Failure failure, const QString& text, int code = 0);
    void finish();
    QString cachePath(const QString& name) const;

    FtpClient* m_client = nullptr;
    QTimer* m_timer = nullptr;
    quint64 m_serial = 0; // counts starts and aborts, so that a stale queued begin never runs
    Phase m_phase = Phase::Idle;
    SettingsValues m_settings;
    int m_year = 0;
    QString m_cacheFolder;
    FetchOutcome m_outcome;

    std::vector<Archive> m_archives;
    size_t m_checked = 0;          // archives whose size and time have been asked
    std::vector<size_t> m_toFetch; // indexes into m_archives
    size_t m_fetchedUpTo = 0;      // downloads started
    int m_reconnects = 0;
    qint64 m_bytesDone = 0;  // of the downloads that ended
    qint64 m_bytesTotal = 0; // of all downloads
};

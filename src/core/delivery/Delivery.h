#pragma once

#include "common/OneWorker.h"
#include "delivery/Archive.h"
#include "delivery/FtpClient.h"
#include "settings/SettingsStore.h"

#include <QObject>
#include <QString>

class QTimer;

// How a delivery ended. The message is what the user is told, of a success too.
struct DeliveryResult : Outcome {
    // The step at which it ended.
    enum class Step {
        Archive,      // the data archive could not be written
        Settings,     // a setting cannot be sent to the server or read safely (TLS, the pin)
        ArchiveSize,  // the archive's size cannot be read
        Connect,      // connect and log in
        TransferType, // TYPE I
        Directory,    // CWD
        Transfer,     // the transfer did not start, or it ended
    };
    Step step = Step::Transfer;
    int code = 0;  // the last reply code, for the Transfer step
    QString cause; // for Archive: why the archive could not be written
};

// The delivery of a saved year file to the central server: the data archive
// (written on a worker thread, under the year file's lock), then connect, transfer type, directory
// and the transfer of the archive, one step after the other as each reports its end, so the
// caller's event loop keeps running. A timer ("Timer1") watches the transfer every 100 ms, reports
// its progress and ends it when the client is idle again.
//
// Every delivery ends with exactly one finished(), unless it is aborted.
// finished() comes when the delivery no longer runs; after a successful
// transfer the local archive is removed once every receiver has returned,
// unless another Quendar has written it again meanwhile for its own delivery.
class Delivery final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Delivery)
public:
    static constexpr int TickMs = 100;

    explicit Delivery(QObject* parent = nullptr);
    ~Delivery() override;

    // The FTP client ("FtpClient1"), for its port and timeouts.
    FtpClient& client() { return *m_client; }

    // Starts delivering dataFile (a year file just written) with the
    // connection settings given. Returns at once; every step, the archive
    // included, reports through finished().
    void start(const QString& dataFile, const SettingsValues& settings);
    // True from start() until finished(). The QUIT that follows a transfer
    // may still be under way after it; a new start() ends it.
    bool running() const { return m_phase != Phase::Idle; }
    // True while the archive is being transferred.
    bool transferring() const;
    // Ends every pending step at once, quietly: no finished() follows.
    void abort();

signals:
    // The archive is written and the connection begins; the progress runs
    // from 0 to archiveSize bytes.
    void connecting(qint32 archiveSize);
    // Bytes of the archive sent so far, every tick of the transfer.
    void progress(qint32 bytesSent);
    // The transfer read-out, every fifth tick.
    void readOut(const QString& text);
    void finished(const DeliveryResult& result);

private:
    enum class Phase { Idle, Archiving, Starting, Transferring };

    void archiveWritten();
    void operationFinished(FtpClient::Operation operation, bool ok);
    void startTransfer();
    void tick();
    void finishTransfer();
    void fail(DeliveryResult::Step step, const QString& text, int code = 0);
    void report(const DeliveryResult& result);

    FtpClient* m_client = nullptr;
    QTimer* m_timer = nullptr;
    OneWorker<ArchiveResult> m_archiveWriter{this, [this] { archiveWritten(); }};
    SettingsValues m_settings;
    Phase m_phase = Phase::Idle;
    QString m_archive;
    QString m_dataFile;
    FileState m_written;        // the archive as this delivery wrote it
    int m_tickCount = 1;        // 1 to 5: the read-out comes every fifth tick
    qint32 m_lastByteCount = 0; // bytes sent at the last read-out
};

#pragma once

#include "delivery/FtpDataConnection.h"
#include "delivery/FtpListing.h"
#include "delivery/FtpReplyReader.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class FolderWriter;
struct SettingsValues;
class QSslError;
class QSslSocket;
class QTimer;

// Where and how the client connects, as one value: the settings' server,
// account, directory, passive mode, TLS and pinned certificate.
struct FtpServer {
    QString host;
    QString user;
    QString password;
    QString directory;
    bool passive = true;
    bool tls = false;
    // The SHA-256 of the server's certificate (32 bytes) that is trusted
    // whatever its issuer or names; empty for none.
    QByteArray pinnedSha256;
};

// The server of the stored settings.
FtpServer ftpServerOf(const SettingsValues& settings);

// An FTP client (RFC 959) for storing a local file in a directory of a
// server, and for fetching files from one: the directory's listing (MLSD, or
// NLST where the server lacks it), a file's size and time (SIZE, MDTM) and its
// bytes (RETR). It is event-driven on the thread that owns it: every operation
// returns at once and ends later with finished(), and the values the window
// polls (idle, last reply code, bytes sent or received) can be read at any time.
//
// With TLS on it speaks explicit FTPS (RFC 4217): "AUTH TLS" after the
// greeting and the handshake before anything else is sent, the login inside
// TLS, then "PBSZ 0" and "PROT P", and the data connection in TLS too, resuming
// the control connection's TLS session. The server's certificate is checked
// against the system's CA store and the host name, or, when a certificate is
// pinned, by its SHA-256. A server that refuses AUTH TLS, or whose certificate
// does not pass, ends the connect; there is no fall-back to clear text.
//
// The data connection of a transfer is an FtpDataConnection: it opens, speaks
// TLS and closes itself and reports through its signals, while the client
// keeps the protocol: commands, replies, timeouts and the end of each operation.
//
// Every operation but the transfer has one deadline, the step timeout, counted
// from its start and never renewed. A transfer that makes no progress for the
// stall timeout ends as failed; a slow upload that still moves goes on, and a
// listing or download goes on while it brings at least the speed floor.
class FtpClient final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FtpClient)
public:
    enum class Operation {
        None,
        Connect,
        TransferType,
        ChangeDirectory,
        Upload,
        Quit,
        List,
        Size,
        ModificationTime,
        Download,
    };
    Q_ENUM(Operation)

    // Reply codes that the client sets itself.
    static constexpr int DataConnectionFailed = 550; // the data connection could not be opened
    static constexpr int TransferFailed = 426;       // file unreadable, transfer broken or stalled
    // The control connection failed or was lost, or the server's replies on it
    // could not be read (no reply code, a reply beyond its bounds, no reply in
    // time); the client closes a connection it can no longer follow.
    static constexpr int NetworkFailed = 500;

    static constexpr quint16 DefaultPort = 21;
    static constexpr std::chrono::milliseconds DefaultStepTimeout{15000};
    static constexpr std::chrono::milliseconds DefaultStallTimeout{60000};
    // A listing or download that brings fewer bytes than the floor in any
    // window of this length fails as stalled: 1 KiB/s over a minute, so a
    // server that trickles a byte now and then ends in bounded time.
    static constexpr qint64 DefaultFloorBytes = 60 * 1024;
    static constexpr std::chrono::milliseconds DefaultFloorWindow{60000};
    static constexpr qint64 BlockSize = 64 * 1024;
    static constexpr qint64 QueuedBlocks = 2; // blocks kept waiting in the data socket
    // The longest command argument sent, in bytes. A longer one could be cut
    // by a server into two commands.
    static constexpr qsizetype MaxArgumentBytes = 1024;
    static constexpr qint64 DefaultMaxDownloadBytes = qint64(256) << 20;

    explicit FtpClient(QObject* parent = nullptr);
    ~FtpClient() override;

    // Settings that stay the same from one upload to the next.
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const { return m_port; }
    void setStepTimeout(std::chrono::milliseconds timeout) { m_stepTimeout = timeout; }
    void setStallTimeout(std::chrono::milliseconds timeout) { m_stallTimeout = timeout; }
    void setSpeedFloor(qint64 bytes, std::chrono::milliseconds window)
    {
        m_floorBytes = bytes;
        m_floorWindow = window;
    }
    qint64 speedFloorBytes() const { return m_floorBytes; }
    std::chrono::milliseconds speedFloorWindow() const { return m_floorWindow; }
    void setListingLimits(const FtpListingLimits& limits) { m_listingLimits = limits; }
    const FtpListingLimits& listingLimits() const { return m_listingLimits; }
    // A download that would be larger fails.
    void setMaxDownloadBytes(qint64 bytes) { m_maxDownloadBytes = bytes; }
    qint64 maxDownloadBytes() const { return m_maxDownloadBytes; }

    // Settings of one upload or download, taken as they are when an operation
    // uses them. The local file is the one uploaded or the one a download
    // replaces; the host file is the server's name for it.
    void setLocalFileName(const QString& name) { m_localFileName = name; }
    void setHostFileName(const QString& name) { m_hostFileName = name; }
    // The size the server gave for the file to download; a download of another
    // size fails. nullopt when it is not known.
    void setExpectedSize(std::optional<qint64> bytes) { m_expectedSize = bytes; }
    std::optional<qint64> expectedSize() const { return m_expectedSize; }
    // The modification time a downloaded file is given; none: the moment it is written.
    void setLocalModified(std::optional<QDateTime> time) { m_localModified = time; }
    // When set, a download whose bytes are those of the local file already
    // leaves that file as it is (its time too) and says so in downloadIdentical().
    void setKeepIdenticalFile(bool keep) { m_keepIdenticalFile = keep; }
    // True when the last download came to the bytes the local file held.
    bool downloadIdentical() const { return m_downloadIdentical; }
    void setServer(const FtpServer& server) { m_server = server; }
    const FtpServer& server() const { return m_server; }
    // The certificates of the authorities trusted in place of the system's.
    void setCaCertificates(const QList<QSslCertificate>& certificates)
    {
        m_caCertificates = certificates;
    }

    // Why a connect with TLS failed.
    enum class TlsFailure {
        None,
        Refused,           // AUTH TLS was answered with another code than 234
        Handshake,         // the TLS handshake failed
        Unverified,        // the certificate cannot be verified, and no pin matches it
        PinMismatch,       // the certificate is valid but is not the pinned one
        ProtectionRefused, // PBSZ 0 or PROT P was refused
    };
    Q_ENUM(TlsFailure)
    TlsFailure tlsFailure() const { return m_tlsFailure; }
    // The SHA-256 of the certificate the server offered, once it has offered one.
    QByteArray offeredSha256() const { return m_offeredSha256; }
    // True once the server's greeting (220) has come in the last connect.
    bool greeted() const { return m_greeted; }

    // Why a listing or a download failed.
    enum class TransferFailure {
        None,
        Refused,        // the server refused the command (its code is the last reply code)
        DataConnection, // the data connection could not be opened
        Broken,         // the data connection or the server ended the transfer before its end
        Stalled,        // no byte came for the stall timeout
        TooManyNames,   // the listing holds more names than its bound
        LineTooLong,    // a line of the listing is beyond its bound
        TooLarge,       // the listing or the file is beyond its bound in bytes
        SizeMismatch,   // the bytes received are not the size expected
        LocalFile,      // the local file cannot be written (errorString() holds the system's text)
    };
    Q_ENUM(TransferFailure)
    TransferFailure transferFailure() const { return m_transferFailure; }

    // Why a text cannot be a command argument.
    enum class ArgumentFault {
        None,
        Unsendable, // a byte below 0x20, the byte 0x7F or a character Windows-1251 lacks
        TooLong,    // more than MaxArgumentBytes bytes
    };
    // The settings that go out as command arguments.
    enum class Setting { HostName, UserName, PassWord, HostDirName, HostFileName };
    struct SettingFault {
        Setting setting;
        ArgumentFault fault;
    };

    // The bytes of a command argument (Windows-1251), or nullopt when
    // argumentFault() finds a fault in the text. No command leaves the client
    // with an argument that this refuses.
    static std::optional<QByteArray> commandArgument(const QString& text);
    static ArgumentFault argumentFault(const QString& text);
    // The first of host, user name, password, directory and file name that
    // cannot be sent, or nullopt when all can.
    std::optional<SettingFault> unsendableSetting() const;
    bool settingsSendable() const { return !unsendableSetting(); }

    // True unless the control connection is closed; a connection being set up
    // or left open by an earlier operation counts as connected.
    bool connected() const;
    bool idle() const { return m_operation == Operation::None; }
    Operation operation() const { return m_operation; }
    // The code of the last final reply, or one of the client's own codes.
    int lastReplyCode() const { return m_lastReplyCode; }
    // The code of the server's reply that made the last operation fail; 0 when
    // it failed otherwise (the connection, a timeout, the client's own checks)
    // or did not fail.
    int refusalCode() const { return m_refusalCode; }
    // Bytes of the local file that the data connection has written so far.
    qint32 bytesSent() const { return static_cast<qint32>(m_bytesSent); }
    // Bytes that the data connection of the last listing or download has brought.
    qint64 bytesReceived() const { return m_bytesReceived; }

    // The files of the last listing.
    const QList<FtpListEntry>& listing() const { return m_listed; }
    // Lines of the last listing that were not kept (unsafe names, directories...).
    qsizetype listingDropped() const { return m_listingDropped; }
    // True when the last listing came by NLST: it holds names only.
    bool listedByNames() const { return m_listByNames; }
    // The answers of the last SIZE and MDTM.
    std::optional<qint64> remoteSize() const { return m_remoteSize; }
    std::optional<QDateTime> remoteModified() const { return m_remoteModified; }
    // Why the last operation failed, for logs and tests. Never holds the password.
    QString errorString() const { return m_error; }

    // Connects to the host on the port and logs in (USER, then PASS when asked).
    void connectToServer();
    // "TYPE I".
    void setTransferType();
    // "CWD" with the directory; an empty directory fails without sending anything.
    void changeDirectory();
    // Starts the transfer (PASV or PORT, then STOR) and returns at once. False,
    // with the client still idle, when it cannot start: not connected or not
    // logged in (500), the local file unreadable (426), no place to listen in
    // active mode (550). A failed upload never leaves a 2xx code behind.
    bool startUpload();
    // Lists the current directory: "MLSD" (RFC 3659, 7), or "NLST" when the
    // server answers MLSD with 500, 502 or 504. Only files with safe names are
    // kept (see FtpListingReader); beyond the listing limits it fails.
    void listDirectory();
    // "SIZE" and "MDTM" of the host file (RFC 3659, 4 and 3).
    void requestSize();
    void requestModificationTime();
    // "RETR" of the host file into the local file, through a temporary file
    // beside it: the local file is replaced only when the server's final reply
    // is 226 (or 250), the data connection ended cleanly and the bytes are the
    // expected size, when one is set. A failed download leaves the local file
    // as it was and no temporary file behind. The file is written through a
    // handle of its folder (FolderWriter): a folder that is a link or another
    // user's is refused, and nothing outside the folder is ever written.
    void download();
    // "QUIT", then the control connection is closed in any case.
    void quit();
    // Closes every connection at once, sends nothing, reports nothing.
    void abort();

signals:
    // The end of an operation, delivered through the event loop. An aborted
    // operation never reports.
    void finished(FtpClient::Operation operation, bool ok);

private:
    enum class State {
        Closed,
        Connecting,
        Greeting,
        AuthSent,
        Handshaking,
        UserSent,
        PassSent,
        PbszSent,
        ProtSent,
        Ready,
        TypeSent,
        CwdSent,
        PasvSent,
        DataConnecting,
        PortSent,
        TransferSent, // STOR, RETR, MLSD or NLST
        SizeSent,
        MdtmSent,
        QuitSent,
    };

    bool beginOperation(Operation operation);
    void finishOperation(bool ok);
    void failOperation(const QString& reason);
    void failAndClose(const QString& reason);
    void loseControlConnection(const QString& reason);
    bool sendCommand(const char* verb, const std::optional<QString>& argument = std::nullopt);
    void closeConnections();

    void onControlConnected();
    void onControlReadyRead();
    void onControlError();
    void onControlDisconnected();
    void onStepTimeout();
    void checkSpeedFloor();
    void handleReply(const FtpReply& reply);
    void handleLoginReply(const FtpReply& reply);
    void loggedIn();

    // TLS (RFC 4217) on the control connection; the data connection's own
    // handshake is FtpDataConnection's.
    QSslConfiguration tlsConfiguration() const;
    void startControlTls();
    void onControlEncrypted();
    void onSslErrors(const QList<QSslError>& errors);
    bool certificateAccepted();
    void failTls(TlsFailure failure, const QString& reason);
    void handleTransferReply(const FtpReply& reply);
    void handleFinalTransferReply(const FtpReply& reply);
    void handleQueryReply(const FtpReply& reply);

    // The transfer (RFC 959, 3.2 and 3.3). The data connection opens, carries
    // and closes itself; the client asks for it, sends the transfer command,
    // moves the bytes and judges the end.
    bool inTransfer() const;
    bool receiving() const;
    void resetTransfer();
    FtpDataConnection::Setup dataSetup() const;
    void requestDataConnection();
    void sendTransferCommand();
    void openPassiveData(const FtpReply& reply);
    void onDataConnected();
    void onDataWritten(qint64 bytes);
    void onDataEnded(bool closed);
    void maybeStartMoving();
    void maybeStartSending();
    void pumpFile();
    bool dataAndReplyDone();
    void maybeFinishUpload();
    void failTransfer(int code, TransferFailure failure, const QString& reason);
    void closeData();

    // Listings and downloads (the server sends, the client reads).
    void startReceiving();
    void maybeStartReceiving();
    void readData();
    bool takeReceived(const QByteArray& bytes);
    void maybeFinishReceive();
    bool completeReceive();
    void listByNamesInstead();

    QSslSocket* m_control = nullptr;
    QTimer* m_stepTimer = nullptr;
    QTimer* m_stallTimer = nullptr;
    QTimer* m_floorTimer = nullptr;
    qint64 m_floorBytes = DefaultFloorBytes;
    std::chrono::milliseconds m_floorWindow = DefaultFloorWindow;
    qint64 m_bytesAtFloorCheck = 0;
    FtpReplyReader m_reader;
    State m_state = State::Closed;
    Operation m_operation = Operation::None;
    quint64 m_serial = 0; // counts operations, so that an aborted one never reports
    int m_lastReplyCode = 0;
    int m_refusalCode = 0;
    int m_replyInHand = 0;        // the code of the final reply being handled, else 0
    bool m_awaitingReply = false; // a command's final reply has not come yet
    bool m_greeted = false;
    QString m_error;

    quint16 m_port = DefaultPort;
    std::chrono::milliseconds m_stepTimeout = DefaultStepTimeout;
    std::chrono::milliseconds m_stallTimeout = DefaultStallTimeout;
    FtpListingLimits m_listingLimits;
    qint64 m_maxDownloadBytes = DefaultMaxDownloadBytes;
    std::optional<qint64> m_expectedSize;
    QString m_localFileName;
    QString m_hostFileName;
    FtpServer m_server;
    std::optional<QList<QSslCertificate>> m_caCertificates;
    TlsFailure m_tlsFailure = TlsFailure::None;
    QByteArray m_offeredSha256;

    // State of one transfer.
    QFile m_file;
    FtpDataConnection* m_data = nullptr;
    qint64 m_bytesSent = 0;
    qint64 m_bytesReceived = 0;
    bool m_transferAccepted = false; // a 125 or 150 reply to the transfer command has come
    bool m_sending = false;
    bool m_fileDone = false;            // every byte of the file handed to the data socket
    std::optional<int> m_transferFinal; // the final reply to the transfer command
    TransferFailure m_transferFailure = TransferFailure::None;

    // State of one listing or download.
    std::unique_ptr<FolderWriter> m_target;
    std::optional<QDateTime> m_localModified;
    bool m_keepIdenticalFile = false;
    bool m_downloadIdentical = false;
    std::optional<FtpListingReader> m_listing;
    bool m_listByNames = false;
    QList<FtpListEntry> m_listed;
    qsizetype m_listingDropped = 0;
    std::optional<qint64> m_remoteSize;
    std::optional<QDateTime> m_remoteModified;
};

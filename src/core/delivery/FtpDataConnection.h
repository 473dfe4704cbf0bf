#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <optional>

class QSocketNotifier;
class QSslError;
class QSslSocket;
class QTcpServer;
class QTcpSocket;

// The data connection of one transfer (RFC 959, 3.2 and 3.3). It opens
// itself: in active mode it listens on the control connection's local
// address and takes only a connection from the control connection's peer;
// in passive mode it connects to that peer, whatever host the PASV reply
// names. With TLS (RFC 4217, 9) it starts the handshake, resuming the control
// connection's session, once it is connected and the server has accepted the
// transfer command. It tracks how far it has come, ends the stream when the
// last byte has gone out, and holds the socket below Qt after Qt has closed
// it, until the server closes its side.
//
// The FTP client keeps the protocol (commands, replies, timeouts, the end of
// an operation) and hears from the connection through its signals, which are
// emitted from within the socket's own signals.
class FtpDataConnection final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FtpDataConnection)
public:
    // Which way the bytes go: the client sends (upload), or the server does
    // (listing, download).
    enum class Direction { Send, Receive };
    // TLS on the data connection: the configuration (its session ticket is
    // the control connection's when the handshake starts), the name the
    // certificate must carry and the SHA-256 of the pinned certificate (empty
    // for none).
    struct Tls {
        QSslConfiguration configuration;
        QString peerName;
        QByteArray pinnedSha256;
    };
    struct Setup {
        Direction direction = Direction::Send;
        std::optional<Tls> tls; // none: in clear
    };

    // The control connection is read for its addresses and its TLS session.
    FtpDataConnection(const QSslSocket* control, QObject* parent);
    ~FtpDataConnection() override;

    // Active mode: listens on the control connection's local address, which
    // PORT can name only when it is an IPv4 address. False when it cannot.
    bool listen(const Setup& setup);
    // Where the server is to connect, as PORT names it (RFC 959, 4.1.2:
    // h1,h2,h3,h4,p1,p2). Only while listening.
    QString portArgument() const;
    // Passive mode (RFC 959, 4.1.2): connects to the port the first line of
    // the PASV reply names, on the control connection's peer; the host of the
    // reply is not used. False, with why set, when the line names no port.
    bool connectPassive(QByteArrayView replyLine, const Setup& setup, QString* why);
    // The server has accepted the transfer command (125 or 150): with TLS the
    // handshake starts now, or once connected. A server may take bytes that
    // come before it for a connection it did not ask for, and close it
    // (pyftpdlib does).
    void startTlsOnceConnected();

    bool isOpen() const { return m_socket; } // a socket is there
    bool isConnected() const { return m_connected; }
    bool isReady() const { return m_ready && m_socket; } // connected, and in TLS when TLS is on
    bool isBroken() const { return m_broken; }
    // The server has closed the connection, and it did not break first.
    bool closedCleanly() const { return m_closedCleanly; }

    qint64 bytesAvailable() const;
    QByteArray read(qint64 maxBytes);
    void write(const QByteArray& bytes);
    // Bytes handed on that have not gone out yet, also those that TLS has
    // encrypted and still holds.
    qint64 bytesWaiting() const;
    // The end of what the client sends, once every byte has gone out.
    void endStreamIfFlushed();

    // The socket and the listener closed at once, a held socket let go of
    // too, and every flag back as before the transfer. Nothing is emitted.
    void close();

signals:
    // The server's connection is taken (active) or ours is made (passive).
    void connected();
    // The connection can carry bytes: connected, and in TLS when TLS is on.
    void ready();
    // It could not be opened or made ready (why, for the log).
    void failed(const QString& reason);
    // Bytes that came may be read.
    void readable();
    // Bytes handed on went out; 0 for those only TLS holds.
    void written(qint64 bytes);
    // It broke while it carried bytes.
    void broke();
    // It has closed, cleanly or not.
    void closed();

private:
    void onAccepted();
    void adopt(QTcpSocket* socket);
    void onConnected();
    void maybeStartTls();
    void onSslErrors(QSslSocket* socket, const QList<QSslError>& errors);
    void onEncrypted();
    void onError();
    void onDisconnected();
    void endOfReceived(bool closeOurSide);
    // Keeps a second descriptor of the socket, so that the server's last
    // bytes are read after Qt has closed it (a reset would drop what the
    // server has not read yet).
    void keepDescriptor();
    // After Qt has let go of the socket: the end of the stream for the
    // server, then its bytes read and dropped until it closes.
    void holdUntilServerCloses();
    void releaseHeld();

    const QSslSocket* m_control;
    Setup m_setup;
    QPointer<QTcpServer> m_listener; // active mode: waits for the server's connection
    QPointer<QTcpSocket> m_socket;
    bool m_connected = false;
    bool m_ready = false;
    bool m_tlsMayStart = false; // the server has accepted the transfer command
    bool m_tlsStarted = false;
    bool m_ended = false; // every byte gone out, the sending half shut
    bool m_closedCleanly = false;
    bool m_broken = false;
    int m_held = -1; // the socket's descriptor after Qt closed it
    QSocketNotifier* m_heldNotifier = nullptr;
};

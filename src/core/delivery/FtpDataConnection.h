#pragma once

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class QObject;
class QSocketNotifier;

// The data connection of one transfer (RFC 959, 3.2 and 3.3): the listener
// of active mode or the socket, TLS on it, how far it has come, and the
// socket held below Qt after Qt has closed it, until the server closes its
// side. The FTP client drives it; the owner is the client, whose slots the
// sockets are connected to.
class FtpDataConnection final {
public:
    explicit FtpDataConnection(QObject* owner) : m_owner(owner) {}
    ~FtpDataConnection();
    FtpDataConnection(const FtpDataConnection&) = delete;
    FtpDataConnection& operator=(const FtpDataConnection&) = delete;

    QPointer<QTcpServer> listener; // active mode: waits for the server's connection
    QPointer<QTcpSocket> socket;
    bool connected = false;
    bool ready = false; // connected, and in TLS when TLS is on
    bool tlsStarted = false;
    bool ended = false; // every byte gone out, the sending half shut
    bool closedCleanly = false;
    bool broken = false;

    // The flags of a new transfer.
    void resetFlags();
    // Keeps a second descriptor of the socket, so that the server's last
    // bytes are read after Qt has closed it (a reset would drop what the
    // server has not read yet).
    void keepDescriptor();
    // After Qt has let go of the socket: the end of the stream for the
    // server, then its bytes read and dropped until it closes.
    void holdUntilServerCloses();
    void releaseHeld();
    // The socket and the listener closed at once, disconnected from the
    // owner first; a held socket let go of too.
    void close();
    // Nothing more reaches the owner from the socket or the listener.
    void disconnectFromOwner();

private:
    QObject* m_owner;
    int m_held = -1; // the socket's descriptor after Qt closed it
    QSocketNotifier* m_heldNotifier = nullptr;
};

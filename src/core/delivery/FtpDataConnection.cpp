#include "delivery/FtpDataConnection.h"

#include "delivery/FtpReplyReader.h"
#include "delivery/PinnedCertificate.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// The IPv4 form of an address, also of an IPv4-mapped IPv6 one.
std::optional<quint32> ipv4Of(const QHostAddress& address)
{
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool sameHost(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::TolerantConversion);
}

// Where the server connects in active mode. With TLS the connection it opens
// is a TLS client connection all the same (RFC 4217, 7: the FTP client is
// always the TLS client).
class DataListener final : public QTcpServer {
public:
    DataListener(bool tls, QObject* parent) : QTcpServer(parent), m_tls(tls) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        addPendingConnection(socket);
    }

private:
    bool m_tls;
};

} // namespace

FtpDataConnection::FtpDataConnection(const QSslSocket* control, QObject* parent)
    : QObject(parent), m_control(control)
{
}

FtpDataConnection::~FtpDataConnection()
{
    releaseHeld();
}

// --- opening ------------------------------------------------------------------

bool FtpDataConnection::listen(const Setup& setup)
{
    const std::optional<quint32> local = ipv4Of(m_control->localAddress());
    if (!local)
        return false;
    m_setup = setup;
    m_listener = new DataListener(setup.tls.has_value(), this);
    m_listener->setMaxPendingConnections(1);
    connect(m_listener, &QTcpServer::newConnection, this, &FtpDataConnection::onAccepted);
    if (!m_listener->listen(QHostAddress(*local), 0)) {
        delete m_listener;
        return false;
    }
    return true;
}

QString FtpDataConnection::portArgument() const
{
    const quint32 host = *ipv4Of(m_listener->serverAddress());
    const quint16 port = m_listener->serverPort();
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(host >> 24)
        .arg((host >> 16) & 0xFF)
        .arg((host >> 8) & 0xFF)
        .arg(host & 0xFF)
        .arg(port >> 8)
        .arg(port & 0xFF);
}

bool FtpDataConnection::connectPassive(QByteArrayView replyLine, const Setup& setup, QString* why)
{
    const std::optional<quint16> port = passiveReplyPort(replyLine, why);
    if (!port)
        return false;
    m_setup = setup;
    QTcpSocket* socket = setup.tls ? new QSslSocket(this) : new QTcpSocket(this);
    adopt(socket);
    connect(socket, &QTcpSocket::connected, this, &FtpDataConnection::onConnected);
    socket->connectToHost(m_control->peerAddress(), *port);
    return true;
}

void FtpDataConnection::onAccepted()
{
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        if (m_socket || !sameHost(socket->peerAddress(), m_control->peerAddress())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        adopt(socket);
        m_listener->close();
        onConnected();
    }
}

void FtpDataConnection::adopt(QTcpSocket* socket)
{
    m_socket = socket;
    connect(socket, &QTcpSocket::bytesWritten, this, &FtpDataConnection::written);
    connect(socket, &QTcpSocket::errorOccurred, this, &FtpDataConnection::onError);
    connect(socket, &QTcpSocket::disconnected, this, &FtpDataConnection::onDisconnected);
    if (m_setup.direction == Direction::Receive) {
        connect(socket, &QTcpSocket::readyRead, this, [this] {
            if (m_ready)
                emit readable();
        });
        return;
    }
    // Whatever the server sends on an upload's connection is read and dropped.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
}

// With TLS the handshake starts here when the server has accepted the
// transfer command already (in active mode it may connect after its 150).
void FtpDataConnection::onConnected()
{
    m_connected = true;
    m_ready = !m_setup.tls;
    maybeStartTls();
    emit connected();
    if (m_ready)
        emit ready();
}

// --- TLS ----------------------------------------------------------------------

void FtpDataConnection::startTlsOnceConnected()
{
    m_tlsMayStart = true;
    maybeStartTls();
}

// The handshake resumes the control connection's session: servers such as
// vsftpd refuse a data connection that does not (require_ssl_reuse).
void FtpDataConnection::maybeStartTls()
{
    if (!m_setup.tls || m_tlsStarted || !m_tlsMayStart || !m_connected || !m_socket)
        return;
    m_tlsStarted = true;
    auto* tls = static_cast<QSslSocket*>(m_socket.data());
    QSslConfiguration configuration = m_setup.tls->configuration;
    configuration.setSessionTicket(m_control->sslConfiguration().sessionTicket());
    tls->setSslConfiguration(configuration);
    tls->setPeerVerifyName(m_setup.tls->peerName);
    connect(tls, &QSslSocket::encrypted, this, &FtpDataConnection::onEncrypted);
    connect(tls, &QSslSocket::sslErrors, this,
            [this, tls](const QList<QSslError>& errors) { onSslErrors(tls, errors); });
    connect(tls, &QSslSocket::encryptedBytesWritten, this, [this] { emit written(0); });
    tls->startClientEncryption();
}

// Errors are forgiven only for the pinned certificate; otherwise the
// handshake fails.
void FtpDataConnection::onSslErrors(QSslSocket* socket, const QList<QSslError>& errors)
{
    const QByteArray offered = certificateSha256(socket->peerCertificate());
    if (pinForgives(m_setup.tls->pinnedSha256, offered, errors))
        socket->ignoreSslErrors(errors);
}

// A certificate that passed verification must still be the pinned one, when
// one is pinned.
void FtpDataConnection::onEncrypted()
{
    if (!m_socket)
        return;
    const QByteArray& pinned = m_setup.tls->pinnedSha256;
    const auto* tls = static_cast<const QSslSocket*>(m_socket.data());
    if (!pinned.isEmpty() && certificateSha256(tls->peerCertificate()) != pinned)
        return emit failed(QStringLiteral("not the pinned certificate"));
    m_ready = true;
    emit ready();
}

// --- the stream ---------------------------------------------------------------

qint64 FtpDataConnection::bytesAvailable() const
{
    return m_socket ? m_socket->bytesAvailable() : 0;
}

QByteArray FtpDataConnection::read(qint64 maxBytes)
{
    return m_socket->read(maxBytes);
}

void FtpDataConnection::write(const QByteArray& bytes)
{
    m_socket->write(bytes);
}

qint64 FtpDataConnection::bytesWaiting() const
{
    qint64 waiting = m_socket->bytesToWrite();
    if (const auto* tls = qobject_cast<const QSslSocket*>(m_socket.data()))
        waiting += tls->encryptedBytesToWrite();
    return waiting;
}

// RFC 959, 3.3: the end of the file is the close of the data connection,
// once every byte has reached the system. With TLS the close sends
// close_notify first, so that the server can tell the end from a cut.
//
// A TLS 1.3 server may still send a session ticket after the client has sent
// its last byte; a socket already closed would answer it with a reset, and a
// reset makes the server drop the data it has not read yet. So the socket is
// kept open below Qt (a second descriptor) until the server closes it, and
// what comes on it is read and dropped.
void FtpDataConnection::endStreamIfFlushed()
{
    if (!m_socket || m_ended || bytesWaiting() > 0)
        return;
    m_ended = true;
    if (m_setup.tls)
        keepDescriptor();
    m_socket->disconnectFromHost();
}

void FtpDataConnection::onError()
{
    if (!m_socket)
        return;
    if (!m_ready)
        return emit failed(
            QStringLiteral("the data connection failed: %1").arg(m_socket->errorString()));
    const bool closedByServer = m_socket->error() == QAbstractSocket::RemoteHostClosedError;
    if (m_setup.direction == Direction::Receive) {
        if (closedByServer)
            return endOfReceived(true);
        m_broken = true;
        return emit broke();
    }
    if (m_ended && closedByServer)
        return; // the server's close after the end of the file: see onDisconnected
    m_broken = true;
    emit broke();
}

void FtpDataConnection::onDisconnected()
{
    if (m_setup.direction == Direction::Receive)
        return endOfReceived(false);
    if (m_ended && !m_broken) {
        m_closedCleanly = true;
        holdUntilServerCloses();
    } else
        m_broken = true;
    emit closed();
}

// RFC 959, 3.3: in stream mode the server's close of the data connection is
// the end of the data; what came before it is read first. With TLS the
// server's close_notify says so before the connection closes, and a server
// may wait for the client's close before its final reply (vsftpd does): the
// client then closes its side at once.
void FtpDataConnection::endOfReceived(bool closeOurSide)
{
    emit readable();
    if (!m_socket)
        return; // what was read ended the transfer
    if (!m_broken)
        m_closedCleanly = true;
    if (closeOurSide && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
    emit closed();
}

// --- the end ------------------------------------------------------------------

void FtpDataConnection::keepDescriptor()
{
#ifndef Q_OS_WIN
    if (m_socket && m_socket->socketDescriptor() >= 0)
        m_held = ::dup(int(m_socket->socketDescriptor()));
#endif
}

void FtpDataConnection::holdUntilServerCloses()
{
#ifndef Q_OS_WIN
    if (m_held < 0 || m_heldNotifier)
        return;
    ::shutdown(m_held, SHUT_WR);
    m_heldNotifier = new QSocketNotifier(m_held, QSocketNotifier::Read, this);
    QObject::connect(m_heldNotifier, &QSocketNotifier::activated, this, [this] {
        char buffer[4096];
        const ssize_t got = ::read(m_held, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            releaseHeld();
    });
#endif
}

void FtpDataConnection::releaseHeld()
{
#ifndef Q_OS_WIN
    if (m_heldNotifier) {
        m_heldNotifier->setEnabled(false);
        m_heldNotifier->deleteLater(); // this may run in its own signal
        m_heldNotifier = nullptr;
    }
    if (m_held >= 0)
        ::close(m_held);
    m_held = -1;
#endif
}

void FtpDataConnection::close()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (m_listener) {
        m_listener->disconnect(this);
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    releaseHeld();
    m_connected = m_ready = m_tlsMayStart = m_tlsStarted = false;
    m_ended = m_closedCleanly = m_broken = false;
}

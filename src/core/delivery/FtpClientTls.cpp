// The protected connection of the FTP client: explicit TLS (RFC 4217) on the
// control connection and on the data connection.
#include "delivery/FtpClient.h"

#include <QCryptographicHash>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>

namespace {

QByteArray sha256Of(const QSslCertificate& certificate)
{
    if (certificate.isNull())
        return {};
    return certificate.digest(QCryptographicHash::Sha256);
}

// With a pinned certificate, the errors that a self-signed certificate, an
// unknown issuer or other names give are forgiven, for that certificate only.
// An expired, revoked or otherwise broken one is not.
bool forgivenForPinnedCertificate(const QSslError& error)
{
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::HostNameMismatch:
        return true;
    default:
        return false;
    }
}

} // namespace

// --- TLS ----------------------------------------------------------------------

QSslConfiguration FtpClient::tlsConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::SecureProtocols);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The session is kept, so that the data connection can resume it.
    configuration.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    if (m_caCertificates)
        configuration.setCaCertificates(*m_caCertificates);
    return configuration;
}

// RFC 4217, 4.1: after 234 the next bytes are the handshake. A server that sent
// more behind the 234 would have them taken for protected replies: refused.
void FtpClient::startControlTls()
{
    if (m_reader.hasPendingBytes() || m_control->bytesAvailable() > 0)
        return failTls(TlsFailure::Handshake, QStringLiteral("bytes in clear after 234"));
    m_state = State::Handshaking;
    m_control->startClientEncryption();
}

void FtpClient::onControlEncrypted()
{
    if (m_state != State::Handshaking || idle())
        return;
    if (!certificateAccepted(m_control))
        return;
    if (sendCommand("USER", m_server.user))
        m_state = State::UserSent;
}

// Called by the handshake with what the verification found. Errors are
// forgiven only for the pinned certificate; otherwise the handshake fails.
void FtpClient::onSslErrors(QSslSocket* socket, const QList<QSslError>& errors)
{
    const QByteArray offered = sha256Of(socket->peerCertificate());
    if (socket == m_control)
        m_offeredSha256 = offered;
    if (!m_server.pinnedSha256.isEmpty() && offered == m_server.pinnedSha256 &&
        std::all_of(errors.begin(), errors.end(), forgivenForPinnedCertificate)) {
        socket->ignoreSslErrors(errors);
        return;
    }
    if (socket == m_control)
        m_tlsFailure = !m_server.pinnedSha256.isEmpty() && offered != m_server.pinnedSha256
                           ? TlsFailure::PinMismatch
                           : TlsFailure::Unverified;
}

// A certificate that passed verification must still be the pinned one, when
// one is pinned.
bool FtpClient::certificateAccepted(QSslSocket* socket)
{
    const QByteArray offered = sha256Of(socket->peerCertificate());
    if (socket == m_control)
        m_offeredSha256 = offered;
    if (m_server.pinnedSha256.isEmpty() || offered == m_server.pinnedSha256)
        return true;
    if (socket == m_control)
        failTls(TlsFailure::PinMismatch, QStringLiteral("not the pinned certificate"));
    else
        failTransfer(DataConnectionFailed, TransferFailure::DataConnection,
                     QStringLiteral("not the pinned certificate"));
    return false;
}

void FtpClient::failTls(TlsFailure failure, const QString& reason)
{
    m_tlsFailure = failure;
    failAndClose(reason);
}

// The data connection resumes the control connection's session: servers such
// as vsftpd refuse a data connection that does not (require_ssl_reuse).
void FtpClient::startDataTls(QTcpSocket* socket)
{
    auto* tls = static_cast<QSslSocket*>(socket);
    QSslConfiguration configuration = tlsConfiguration();
    configuration.setSessionTicket(m_control->sslConfiguration().sessionTicket());
    tls->setSslConfiguration(configuration);
    tls->setPeerVerifyName(m_server.host);
    connect(tls, &QSslSocket::encrypted, this, &FtpClient::onDataEncrypted);
    connect(tls, &QSslSocket::sslErrors, this,
            [this, tls](const QList<QSslError>& errors) { onSslErrors(tls, errors); });
    connect(tls, &QSslSocket::encryptedBytesWritten, this, [this] {
        if (m_operation != Operation::Upload)
            return;
        m_stallTimer->start(m_stallTimeout);
        pumpFile();
        maybeEndDataStream();
    });
    tls->startClientEncryption();
}

void FtpClient::onDataEncrypted()
{
    if (!inTransfer() || !m_dataLink.socket)
        return;
    if (!certificateAccepted(static_cast<QSslSocket*>(m_dataLink.socket.data())))
        return;
    m_dataLink.ready = true;
    maybeStartMoving();
}

// The handshake on the data connection begins once the server has accepted
// the transfer command (125 or 150): a server may take bytes that come before it for a
// connection it did not ask for, and close it (pyftpdlib does).
void FtpClient::maybeStartDataTls()
{
    if (!m_server.tls || m_dataLink.tlsStarted || !m_transferAccepted || !m_dataLink.connected ||
        !m_dataLink.socket)
        return;
    m_dataLink.tlsStarted = true;
    startDataTls(m_dataLink.socket);
}

// Bytes handed to a data socket that have not gone out yet, also those that
// TLS has encrypted and still holds.
qint64 FtpClient::bytesWaiting(const QTcpSocket* socket)
{
    qint64 waiting = socket->bytesToWrite();
    if (const auto* tls = qobject_cast<const QSslSocket*>(socket))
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
void FtpClient::maybeEndDataStream()
{
    if (!m_dataLink.socket || !m_fileDone || m_dataLink.ended ||
        bytesWaiting(m_dataLink.socket) > 0)
        return;
    m_dataLink.ended = true;
    if (m_server.tls)
        m_dataLink.keepDescriptor();
    m_dataLink.socket->disconnectFromHost();
}

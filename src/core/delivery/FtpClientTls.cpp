// The protected connection of the FTP client: explicit TLS (RFC 4217) on the
// control connection. The data connection's handshake is FtpDataConnection's.
#include "delivery/FtpClient.h"

#include "delivery/PinnedCertificate.h"

#include <QSslSocket>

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
    if (!certificateAccepted())
        return;
    if (sendCommand("USER", m_server.user))
        m_state = State::UserSent;
}

// Called by the handshake with what the verification found. Errors are
// forgiven only for the pinned certificate; otherwise the handshake fails.
void FtpClient::onSslErrors(const QList<QSslError>& errors)
{
    const QByteArray offered = certificateSha256(m_control->peerCertificate());
    m_offeredSha256 = offered;
    if (pinForgives(m_server.pinnedSha256, offered, errors)) {
        m_control->ignoreSslErrors(errors);
        return;
    }
    m_tlsFailure = !m_server.pinnedSha256.isEmpty() && offered != m_server.pinnedSha256
                       ? TlsFailure::PinMismatch
                       : TlsFailure::Unverified;
}

// A certificate that passed verification must still be the pinned one, when
// one is pinned.
bool FtpClient::certificateAccepted()
{
    const QByteArray offered = certificateSha256(m_control->peerCertificate());
    m_offeredSha256 = offered;
    if (m_server.pinnedSha256.isEmpty() || offered == m_server.pinnedSha256)
        return true;
    failTls(TlsFailure::PinMismatch, QStringLiteral("not the pinned certificate"));
    return false;
}

void FtpClient::failTls(TlsFailure failure, const QString& reason)
{
    m_tlsFailure = failure;
    failAndClose(reason);
}

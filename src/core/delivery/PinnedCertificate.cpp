#include "delivery/PinnedCertificate.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslError>

#include <algorithm>

namespace {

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

QByteArray certificateSha256(const QSslCertificate& certificate)
{
    if (certificate.isNull())
        return {};
    return certificate.digest(QCryptographicHash::Sha256);
}

bool pinForgives(const QByteArray& pinnedSha256, const QByteArray& offeredSha256,
                 const QList<QSslError>& errors)
{
    return !pinnedSha256.isEmpty() && offeredSha256 == pinnedSha256 &&
           std::all_of(errors.begin(), errors.end(), forgivenForPinnedCertificate);
}

#pragma once

#include <QByteArray>
#include <QList>

class QSslCertificate;
class QSslError;

// The check of the FTP server's certificate against the pinned one, which the
// control and the data connection make alike.

// The SHA-256 of a certificate; empty for a null one.
QByteArray certificateSha256(const QSslCertificate& certificate);

// True when a certificate is pinned, it is the one offered, and every error
// its verification found is one that a pinned certificate forgives: a
// self-signed certificate, an unknown issuer or other names. An expired,
// revoked or otherwise broken one is not forgiven.
bool pinForgives(const QByteArray& pinnedSha256, const QByteArray& offeredSha256,
                 const QList<QSslError>& errors);

#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The SHA-256 fingerprint of the FTP server's certificate that an
// administrator pins, as the settings hold it: 64 upper-case hexadecimal
// digits without colons, or empty for no pin.

// The stored form of a typed fingerprint: with or without a colon between
// every two digits, in either case, with spaces around it and with or without
// the "SHA256 Fingerprint=" that openssl prints before it. Empty text is no
// pin (""). nullopt for anything else.
std::optional<QString> normalisedFingerprint(const QString& typed);

// The 32 bytes of a stored fingerprint; empty for no pin or a malformed one.
QByteArray fingerprintDigest(const QString& stored);

// A digest as people compare it: "AA:BB:...", upper case.
QString fingerprintForDisplay(const QByteArray& digest);

/*
 * Reduces a typed SHA-256 fingerprint to one canonical spelling and converts between hexadecimal
 * text and raw digest bytes. fingerprintDigest runs its input through normalisedFingerprint again,
 * so a stored value meets the same check as a typed one.
 */
#include "settings/CertificatePin.h"

#include <QRegularExpression>

namespace {

constexpr qsizetype DigestBytes = 32; // SHA-256

} // namespace

std::optional<QString> normalisedFingerprint(const QString& typed)
{
    QString text = typed.trimmed();
    static const QRegularExpression opensslPrefix(
        QStringLiteral("^sha-?256\\s+fingerprint\\s*=\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    text.remove(opensslPrefix);
    if (text.isEmpty())
        return QString();
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{64}")));
    static const QRegularExpression withColons(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){31}")));
    // Colons stand between all 32 pairs or nowhere: a text with only some of them matches neither
    // pattern.
    if (!plain.match(text).hasMatch() && !withColons.match(text).hasMatch())
        return std::nullopt;
    return text.remove(QLatin1Char(':')).toUpper();
}

QByteArray fingerprintDigest(const QString& stored)
{
    const std::optional<QString> normal = normalisedFingerprint(stored);
    // No pin and a malformed value give the same empty result; a caller that must tell them apart
    // needs normalisedFingerprint.
    if (!normal || normal->isEmpty())
        return {};
    const QByteArray digest = QByteArray::fromHex(normal->toLatin1());
    return digest.size() == DigestBytes ? digest : QByteArray();
}

QString fingerprintForDisplay(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

/*
 * Compares the SHA-256 of the text's UTF-8 bytes with the configured digest, which must be in
 * lower-case hexadecimal, as toHex writes it.
 */
#include "settings/SettingsPassword.h"

#include "BuildConfig.h"

#include <QCryptographicHash>

bool isSettingsPassword(const QString& text)
{
    const QByteArray digest =
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
    return digest == QByteArrayView(BuildConfig::SettingsPasswordSha256);
}

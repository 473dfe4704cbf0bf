#pragma once
// What a save with upload tells the user, as the delivery tests expect it.
#include "settings/CertificatePin.h"

#include <QString>

inline const QString Success = QStringLiteral("Предаването на данните бе осъществено успешно.");
inline const QString ConnectFailed = QStringLiteral("Грешка при връзката.");
inline const QString TypeFailed = QStringLiteral("Грешка при установяване на режим.");
inline const QString DirectoryFailed = QStringLiteral("Грешка при смяна на директорията.");
// Followed by the reply code.
inline const QString TransferFailed = QStringLiteral("Грешка при предаването на данните - ");
inline const QString ArchiveFailed = QStringLiteral("Грешка при архивиране на файла с данни!");
inline const QString NoTlsOffered = QStringLiteral(
    "Грешка при връзката.\r\nСървърът не прие защитена връзка (AUTH TLS): отговор 500.");

// The server offered a certificate other than the pinned one, whose SHA-256 is shown.
inline QString wrongCertificate(const QByteArray& offeredSha256)
{
    return QStringLiteral("Грешка при връзката.\r\nСертификатът на сървъра не е този, чийто "
                          "отпечатък е зададен в настройките.\r\nОтпечатък (SHA-256) на "
                          "предложения сертификат:\r\n") +
           fingerprintForDisplay(offeredSha256);
}

/*
 * Builds the Bulgarian messages for settings that cannot be sent and for a failed connect. The
 * first kind depends only on the fault passed in. The second is read from the client's state after
 * the attempt, so it must be built before that client is used again.
 */
#include "delivery/ConnectionTexts.h"

#include "settings/CertificatePin.h"

namespace {

// The label of the settings panel under which the user finds the setting.
QString settingLabel(FtpClient::Setting setting)
{
    // The file name has no setting of its own, so its case leaves the switch for the label below.
    switch (setting) {
    case FtpClient::Setting::HostName:
        return QStringLiteral("Host");
    case FtpClient::Setting::UserName:
        return QStringLiteral("Username");
    case FtpClient::Setting::PassWord:
        return QStringLiteral("Password");
    case FtpClient::Setting::HostDirName:
        return QStringLiteral("Directory");
    case FtpClient::Setting::HostFileName:
        break;
    }
    return QStringLiteral("Файл Суфикс"); // the file name is made of the year and the suffix
}

} // namespace

QString unsendableSettingText(const FtpClient::SettingFault& fault)
{
    // Only an overlong value is reported with its label and the bound. The label fills %1 first
    // and holds no percent sign, so the number that follows can only land in %2.
    if (fault.fault == FtpClient::ArgumentFault::TooLong)
        return QStringLiteral("Стойността на „%1“ в настройките е по-дълга от %2 байта и не може "
                              "да бъде изпратена на сървъра. Поправете я в настройките и "
                              "запазете отново.")
            .arg(settingLabel(fault.setting))
            .arg(FtpClient::MaxArgumentBytes);
    return QStringLiteral("Настройките за връзка със сървъра съдържат знак, който не може да "
                          "бъде изпратен (нов ред или друг управляващ знак). Поправете ги в "
                          "настройките и запазете отново.");
}

// The connect's message, with the reason when the protected connection failed.
QString connectFailedText(const FtpClient& client)
{
    // Every message opens with this sentence, and it stands alone when TLS was not the cause.
    const QString failed = QStringLiteral("Грешка при връзката.");
    // Put together before the cause is known, but shown only for the two certificate failures,
    // where the user can compare it with the fingerprint expected.
    const QString offered = QStringLiteral("\r\nОтпечатък (SHA-256) на предложения "
                                           "сертификат:\r\n") +
                            fingerprintForDisplay(client.offeredSha256());
    switch (client.tlsFailure()) {
    case FtpClient::TlsFailure::None:
        break;
    case FtpClient::TlsFailure::Refused:
        // The number is the client's last reply code: after a reply of 502 the message ends with
        // "отговор 502."
        return failed + QStringLiteral("\r\nСървърът не прие защитена връзка (AUTH TLS): "
                                       "отговор %1.")
                            .arg(client.lastReplyCode());
    case FtpClient::TlsFailure::Handshake:
        return failed + QStringLiteral("\r\nЗащитената връзка (TLS) със сървъра не може да бъде "
                                       "установена.");
    case FtpClient::TlsFailure::Unverified:
        return failed + QStringLiteral("\r\nСертификатът на сървъра не може да бъде проверен.") +
               offered;
    case FtpClient::TlsFailure::PinMismatch:
        return failed +
               QStringLiteral("\r\nСертификатът на сървъра не е този, чийто отпечатък е "
                              "зададен в настройките.") +
               offered;
    case FtpClient::TlsFailure::ProtectionRefused:
        // As with the refused AUTH TLS, the server did answer, so its code is shown; the handshake
        // and certificate messages carry none.
        return failed + QStringLiteral("\r\nСървърът не прие защитата на данните (PBSZ 0, "
                                       "PROT P): отговор %1.")
                            .arg(client.lastReplyCode());
    }
    return failed;
}


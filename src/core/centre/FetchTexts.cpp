#include "centre/FetchTexts.h"

#include "common/FileReason.h"
#include "delivery/ConnectionTexts.h"

#include <QDir>

namespace {

using Failure = FtpClient::TransferFailure;

QString replyText(int code)
{
    return QStringLiteral("Отговор на сървъра: %1.").arg(code);
}

QString noReplyText()
{
    return QStringLiteral("Сървърът не отговори или връзката с него прекъсна.");
}

// The server's reply that ended the step, or that none came.
QString serverSaid(const FtpClient& client)
{
    return client.refusalCode() != 0 ? replyText(client.refusalCode()) : noReplyText();
}

QString megabytes(qint64 bytes)
{
    // The shift rounds down to whole megabytes: 1572864 bytes, one and a half, give "1".
    return QString::number(bytes >> 20);
}

} // namespace

QString fetchConnectFailedText(const FtpClient& client)
{
    const QString text = connectFailedText(client);
    // After a TLS failure, or without a reply code, the upload's message stands alone; a sentence
    // about a refusal would have no code to show or would name the wrong cause.
    if (client.tlsFailure() != FtpClient::TlsFailure::None || client.refusalCode() == 0)
        return text;
    // The greeting tells the two refusals apart: a server that has greeted accepted the
    // connection, so its refusal concerns the login.
    if (client.greeted())
        return text + QStringLiteral("\r\nСървърът не прие потребителя или паролата: отговор %1.")
                          .arg(client.refusalCode());
    return text +
           QStringLiteral("\r\nСървърът отказа връзката: отговор %1.").arg(client.refusalCode());
}

QString fetchStepFailedText(const QString& stepText, const FtpClient& client)
{
    return stepText + QStringLiteral("\r\n") + serverSaid(client);
}

QString listingFailedText(const FtpClient& client)
{
    const QString failed =
        QStringLiteral("Грешка при четене на списъка с файловете в сървъра.\r\n");
    switch (client.transferFailure()) {
    case Failure::None:
        break;
    case Failure::Refused:
        return failed +
               replyText(client.refusalCode() ? client.refusalCode() : client.lastReplyCode());
    case Failure::DataConnection:
        return failed + QStringLiteral("Връзката за данни не може да бъде отворена.");
    case Failure::Broken:
    case Failure::Stalled:
        return failed +
               QStringLiteral("Връзката прекъсна, преди списъкът да бъде получен целият.") +
               (client.refusalCode() ? QStringLiteral(" ") + replyText(client.refusalCode())
                                     : QString());
    case Failure::TooManyNames:
        return failed + QStringLiteral("Списъкът съдържа повече от %1 файла.")
                            .arg(client.listingLimits().maxNames);
    case Failure::LineTooLong:
        return failed + QStringLiteral("Ред от списъка е по-дълъг от %1 байта.")
                            .arg(client.listingLimits().maxLineBytes);
    case Failure::TooLarge:
        return failed + QStringLiteral("Списъкът е по-голям от %1 MB.")
                            .arg(megabytes(client.listingLimits().maxTotalBytes));
    case Failure::SizeMismatch:
    case Failure::LocalFile:
        break;
    }
    return failed + serverSaid(client);
}

QString downloadFailedText(const FtpClient& client, const QString& cacheFolder)
{
    switch (client.transferFailure()) {
    case Failure::None:
        break;
    case Failure::Refused:
        return QStringLiteral("Сървърът отказа изтеглянето: отговор %1.")
            .arg(client.refusalCode() ? client.refusalCode() : client.lastReplyCode());
    case Failure::DataConnection:
        return QStringLiteral("Връзката за данни не може да бъде отворена.");
    case Failure::Broken:
        return QStringLiteral("Връзката прекъсна по време на изтеглянето.") +
               (client.refusalCode() ? QStringLiteral(" ") + replyText(client.refusalCode())
                                     : QString());
    case Failure::Stalled:
        return QStringLiteral("Изтеглянето спря: от сървъра не пристигат данни или пристигат "
                              "по-малко от %1 KB за %2 секунди.")
            .arg(client.speedFloorBytes() / 1024)
            .arg(client.speedFloorWindow().count() / 1000);
    case Failure::TooManyNames:
    case Failure::LineTooLong:
        break;
    case Failure::TooLarge:
        return QStringLiteral("Файлът е по-голям от %1 MB и не се изтегля.")
            .arg(megabytes(client.maxDownloadBytes()));
    case Failure::SizeMismatch:
        return QStringLiteral("Получени са %1 байта, а файлът в сървъра е %2 байта.")
            .arg(client.bytesReceived())
            .arg(client.expectedSize().value_or(0));
    case Failure::LocalFile:
        return QStringLiteral("Файлът не може да бъде записан в папката „%1“: %2.")
            .arg(QDir::toNativeSeparators(cacheFolder), fileErrorReason(client.errorString()));
    }
    return QStringLiteral("Връзката със сървъра прекъсна.");
}

QString notAFileText(const QString& cacheFolder)
{
    return QStringLiteral("В папката „%1“ на негово място има нещо, което не е файл (папка или "
                          "връзка), затова не е изтеглен.")
        .arg(QDir::toNativeSeparators(cacheFolder));
}

QString reconnectFailedText()
{
    return QStringLiteral("Връзката със сървъра прекъсна и не можа да бъде установена отново.");
}

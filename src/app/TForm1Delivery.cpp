// Delivery of the saved year file: the data archive and its FTP upload with progress.
//
// The steps before the transfer (connect, transfer type, directory) run one
// after the other as the FTP client reports each end, so the window stays
// responsive; Timer1 watches the transfer itself.
#include "app/TForm1.h"

#include "delivery/Archive.h"
#include "delivery/TransferReadOut.h"
#include "settings/CertificatePin.h"
#include "utils/Dialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

QString transferFailedText(int code)
{
    return QStringLiteral("Грешка при предаването на данните - ") + QString::number(code);
}

// The label of the settings panel under which the user finds the setting.
QString settingLabel(FtpClient::Setting setting)
{
    // The file name has no field of its own in the panel, so its case leaves the switch and takes
    // the suffix label below.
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

QString unsendableSettingText(const FtpClient::SettingFault& fault)
{
    // A value that is too long can be named together with the limit in bytes; the other fault gets
    // a general text that names no setting.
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
    // The offered fingerprint is added for the two certificate failures, so that the user can
    // compare it with the expected one. With no TLS failure recorded, the plain text stands alone.
    const QString failed = QStringLiteral("Грешка при връзката.");
    const QString offered = QStringLiteral("\r\nОтпечатък (SHA-256) на предложения "
                                           "сертификат:\r\n") +
                            fingerprintForDisplay(client.offeredSha256());
    switch (client.tlsFailure()) {
    case FtpClient::TlsFailure::None:
        break;
    case FtpClient::TlsFailure::Refused:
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
        return failed + QStringLiteral("\r\nСървърът не прие защитата на данните (PBSZ 0, "
                                       "PROT P): отговор %1.")
                            .arg(client.lastReplyCode());
    }
    return failed;
}

} // namespace

// The window owns the client, and every operation reports its end through this one connection.
void TForm1::createDelivery()
{
    FtpClient1 = new FtpClient(this);
    FtpClient1->setObjectName(QStringLiteral("FtpClient1"));
    connect(
        FtpClient1, &FtpClient::finished, this,
        [this](FtpClient::Operation operation, bool ok) { ftpOperationFinished(operation, ok); });
}

bool TForm1::deliveryRunning() const
{
    return m_deliveryPhase != DeliveryPhase::Idle;
}

bool TForm1::transferRunning() const
{
    // Timer1 is null in a window that ended at creation.
    return Timer1 && Timer1->isActive();
}

// Packs the file, hands the settings to the client and starts the connection. It returns before
// anything is sent: ftpOperationFinished() and Timer1Timer() carry the delivery on, and each early
// exit here has to go through endDelivery(), directly or by way of deliveryFailureExit(), or the
// delivery would count as running for good.
void TForm1::deliverDataFile(const QString& dataFile)
{
    // Set before the first message box can open, so that deliveryRunning() already answers true
    // while a box is showing.
    m_deliveryPhase = DeliveryPhase::Starting;
    m_deliveryArchive = dataFile + QStringLiteral(".zip");
    const ArchiveResult packed = writeDataArchive(m_deliveryArchive, dataFile);
    if (!packed.ok) {
        m_dialogs.message(Dialogs::Kind::Error, packed.error);
        m_dialogs.message(Dialogs::Kind::Plain,
                          QStringLiteral("Грешка при архивиране на файла с данни!"));
        endDelivery();
        return;
    }

    // A connection is never kept from one delivery to the next; a QUIT still
    // under way from the last one ends here.
    FtpClient1->abort();
    FtpClient1->setLocalFileName(m_deliveryArchive);
    // The same string is passed as the local name and as the name on the server.
    FtpClient1->setHostFileName(m_deliveryArchive);
    FtpClient1->setHostDirName(EftpDir->text());
    FtpClient1->setHostName(EftpHost->text());
    FtpClient1->setUserName(EftpUser->text());
    FtpClient1->setPassWord(EftpPass->text());
    FtpClient1->setPassive(ChBftpPassMode->isChecked());
    FtpClient1->setTls(m_tlsEnabled);
    FtpClient1->setPinnedSha256(fingerprintDigest(m_tlsFingerprint));
    // Asked after all the setters and before connecting, so a value that cannot be sent is
    // reported without any contact with the server.
    if (const std::optional<FtpClient::SettingFault> fault = FtpClient1->unsendableSetting()) {
        m_dialogs.message(Dialogs::Kind::Error, unsendableSettingText(*fault));
        endDelivery();
        return;
    }

    Label1->setText(QStringLiteral("Моля почакайте. Данните се предават в сървъра."));
    const qint32 archiveSize = FileSizeOf(m_deliveryArchive);
    // A negative size means that it could not be read.
    if (archiveSize < 0) {
        deliveryFailureExit(QStringLiteral("Размерът на архива %1 не може да бъде прочетен.")
                                .arg(m_deliveryArchive));
        return;
    }
    // The gauge counts in bytes, with the whole archive as its full length.
    Gauge1->setMaximum(archiveSize);
    GBsave->show();
    FtpClient1->connectToServer();
}

void TForm1::ftpOperationFinished(FtpClient::Operation operation, bool ok)
{
    // Handled before the phase test, because the end of QUIT can arrive when the delivery is
    // already idle again. If QUIT failed and the connection is still up, it is cut here.
    if (operation == FtpClient::Operation::Quit) {
        if (!ok && FtpClient1->connected())
            FtpClient1->abort();
        return;
    }
    // Late reports of steps that were given up are dropped here, and so is the end of the upload,
    // which Timer1Timer() detects.
    if (m_deliveryPhase != DeliveryPhase::Starting)
        return;
    // Each success starts the next step: connect, transfer type, directory, upload. A failure at
    // any of them ends the delivery with its own text.
    switch (operation) {
    case FtpClient::Operation::Connect:
        if (!ok)
            return deliveryFailureExit(connectFailedText(*FtpClient1));
        return FtpClient1->setTransferType();
    case FtpClient::Operation::TransferType:
        if (!ok)
            return deliveryFailureExit(QStringLiteral("Грешка при установяване на режим."));
        return FtpClient1->changeDirectory();
    case FtpClient::Operation::ChangeDirectory:
        if (!ok)
            return deliveryFailureExit(QStringLiteral("Грешка при смяна на директорията."));
        return startTransfer();
    default:
        return;
    }
}

void TForm1::startTransfer()
{
    // The read-out starts afresh, or the first tick would compare with the byte count of the
    // previous delivery.
    LastByteCount = 0;
    Timer1Tag = 1;
    // The phase is still Starting when the upload cannot begin, and Timer1 is not running, so the
    // failure exit of the earlier steps fits here too.
    if (!FtpClient1->startUpload())
        return deliveryFailureExit(transferFailedText(FtpClient1->lastReplyCode()));
    m_deliveryPhase = DeliveryPhase::Transferring;
    Timer1->start();
}

// The failure exit of the steps before the transfer. The connection is closed
// before the box shows, so that nothing more happens on it while the box is open.
void TForm1::deliveryFailureExit(const QString& text)
{
    if (FtpClient1->connected())
        FtpClient1->abort();
    m_dialogs.message(Dialogs::Kind::Error, text);
    GBsave->hide();
    Label1->clear();
    // Comes after the box, so the delivery counts as running until the user has closed it.
    endDelivery();
}

void TForm1::endDelivery()
{
    // The shared end of success, failure and abort: a new delivery may start from here.
    m_deliveryPhase = DeliveryPhase::Idle;
    Bsave->setEnabled(true);
}

void TForm1::Timer1Timer()
{
    // The tick updates the gauge and text before it asks whether the client is done, so the last
    // bytes are still counted. Timer1Tag and LastByteCount carry the read-out's state from one
    // tick to the next.
    const qint32 sent = FtpClient1->bytesSent();
    Gauge1->setValue(gaugePosition(sent, Gauge1->maximum()));
    const TransferTick tick = transferTick(Timer1Tag, LastByteCount, sent);
    Timer1Tag = tick.tag;
    LastByteCount = tick.lastByteCount;
    if (tick.readOut)
        Label1->setText(*tick.readOut);
    if (!FtpClient1->idle())
        return;
    finishTransfer();
}

void TForm1::finishTransfer()
{
    // Stopped first: events are still processed while the message box below is open, and another
    // tick would enter this method again.
    Timer1->stop();
    GBsave->hide();
    // The code is read before QUIT, so that its answer cannot change what is reported.
    const int code = FtpClient1->lastReplyCode();
    // FTP replies from 200 to 299 report completion: 226 counts as success, 550 as failure.
    const bool succeeded = code >= 200 && code <= 299;
    Label1->clear();
    // Keeps deliveryRunning() true while QUIT is under way and the result box is open.
    m_deliveryPhase = DeliveryPhase::Finishing;
    FtpClient1->quit();
    if (succeeded) {
        m_dialogs.message(Dialogs::Kind::Information,
                          QStringLiteral("Предаването на данните бе осъществено успешно."));
        // The archive goes after a successful upload; after a failed one it stays on the disk.
        QFile::remove(m_deliveryArchive);
    } else {
        m_dialogs.message(Dialogs::Kind::Error, transferFailedText(code));
    }
    Gauge1->setValue(0);
    endDelivery();
}

void TForm1::abortDelivery()
{
    if (!FtpClient1)
        return; // a window that ended at creation never delivered
    // Done in every phase, because a QUIT may still be under way after the delivery itself has
    // ended.
    FtpClient1->abort();
    // The other phases need no clean-up here: FormClose() refuses during the transfer, and
    // finishTransfer() completes its own end once its box is closed.
    if (m_deliveryPhase != DeliveryPhase::Starting)
        return;
    GBsave->hide();
    Label1->clear();
    endDelivery();
}

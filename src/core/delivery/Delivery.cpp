#include "delivery/Delivery.h"

#include "delivery/Archive.h"
#include "delivery/ConnectionTexts.h"
#include "delivery/TransferReadOut.h"
#include "settings/SettingsStore.h"

#include <QTimer>

namespace {

QString transferFailedText(int code)
{
    return QStringLiteral("Грешка при предаването на данните - ") + QString::number(code);
}

} // namespace

Delivery::Delivery(QObject* parent) : QObject(parent)
{
    m_client = new FtpClient(this);
    m_client->setObjectName(QStringLiteral("FtpClient1"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(TickMs);
    connect(m_client, &FtpClient::finished, this, &Delivery::operationFinished);
    connect(m_timer, &QTimer::timeout, this, &Delivery::tick);
}

// An archive under way is finished, so that no half-written one is left.
Delivery::~Delivery()
{
    m_archiveWriter.waitForFinished();
}

bool Delivery::transferring() const
{
    return m_timer->isActive();
}

void Delivery::start(const QString& dataFile, const SettingsValues& settings)
{
    // An archive still written for a delivery aborted just now goes first.
    m_archiveWriter.waitForFinished();
    m_phase = Phase::Archiving;
    m_archive = dataFile + QStringLiteral(".zip");
    m_settings = settings;
    m_dataFile = dataFile;
    m_archiveWriter.run(writeLockedDataArchive, m_archive, dataFile);
}

void Delivery::archiveWritten()
{
    if (m_phase != Phase::Archiving)
        return; // aborted meanwhile
    m_phase = Phase::Starting;
    const ArchiveResult packed = m_archiveWriter.result();
    if (!packed.ok()) {
        DeliveryResult result;
        result.fail(QStringLiteral("Грешка при архивиране на файла с данни!"));
        result.step = DeliveryResult::Step::Archive;
        result.cause = packed.message;
        return report(result);
    }
    m_written = packed.written;
    const SettingsValues& settings = m_settings;

    // A connection is never kept from one delivery to the next; a QUIT still
    // under way from the last one ends here.
    m_client->abort();
    m_client->setLocalFileName(m_archive);
    m_client->setHostFileName(m_archive);
    m_client->setServer(ftpServerOf(settings));
    if (const std::optional<FtpClient::SettingFault> fault = m_client->unsendableSetting())
        return fail(DeliveryResult::Step::Settings, unsendableSettingText(*fault));
    // A TLS setting that cannot be read, or a pin that is none, whether typed
    // and left in force by "Затвори" or read from the stored settings.
    if (const std::optional<QString> unsafe = unsafeConnectionSetting(settings))
        return fail(DeliveryResult::Step::Settings, *unsafe);

    const qint32 archiveSize = FileSizeOf(m_archive);
    if (archiveSize < 0)
        return fail(
            DeliveryResult::Step::ArchiveSize,
            QStringLiteral("Размерът на архива %1 не може да бъде прочетен.").arg(m_archive));
    emit connecting(archiveSize);
    m_client->connectToServer();
}

void Delivery::abort()
{
    m_timer->stop();
    m_client->abort();
    m_phase = Phase::Idle;
}

void Delivery::operationFinished(FtpClient::Operation operation, bool ok)
{
    if (operation == FtpClient::Operation::Quit) {
        if (!ok && m_client->connected())
            m_client->abort();
        return;
    }
    if (m_phase != Phase::Starting)
        return;
    switch (operation) {
    case FtpClient::Operation::Connect:
        if (!ok)
            return fail(DeliveryResult::Step::Connect, connectFailedText(*m_client));
        return m_client->setTransferType();
    case FtpClient::Operation::TransferType:
        if (!ok)
            return fail(DeliveryResult::Step::TransferType,
                        QStringLiteral("Грешка при установяване на режим."));
        return m_client->changeDirectory();
    case FtpClient::Operation::ChangeDirectory:
        if (!ok)
            return fail(DeliveryResult::Step::Directory,
                        QStringLiteral("Грешка при смяна на директорията."));
        return startTransfer();
    default:
        return;
    }
}

void Delivery::startTransfer()
{
    m_lastByteCount = 0;
    m_tickCount = 1;
    if (!m_client->startUpload()) {
        const int code = m_client->lastReplyCode();
        return fail(DeliveryResult::Step::Transfer, transferFailedText(code), code);
    }
    m_phase = Phase::Transferring;
    m_timer->start();
}

void Delivery::tick()
{
    const qint32 sent = m_client->bytesSent();
    emit progress(sent);
    const TransferTick next = transferTick(m_tickCount, m_lastByteCount, sent);
    m_tickCount = next.tag;
    m_lastByteCount = next.lastByteCount;
    if (next.readOut)
        emit readOut(*next.readOut);
    if (m_client->idle())
        finishTransfer();
}

void Delivery::finishTransfer()
{
    m_timer->stop();
    // The code is read before QUIT, so that its answer cannot change what is reported.
    const int code = m_client->lastReplyCode();
    const bool succeeded = code >= 200 && code <= 299;
    m_client->quit();
    DeliveryResult result;
    if (succeeded)
        result.message = QStringLiteral("Предаването на данните бе осъществено успешно.");
    else
        result.fail(transferFailedText(code));
    result.step = DeliveryResult::Step::Transfer;
    result.code = code;
    const QString archive = m_archive;
    const QString dataFile = m_dataFile;
    const FileState written = m_written;
    report(result);
    if (succeeded)
        removeDeliveredArchive(archive, dataFile, written);
}

// The failure exit of the steps before the transfer. The connection is closed
// before anyone hears of the failure, so that nothing more happens on it while
// the user is told.
void Delivery::fail(DeliveryResult::Step step, const QString& text, int code)
{
    if (m_client->connected())
        m_client->abort();
    DeliveryResult result;
    result.fail(text);
    result.step = step;
    result.code = code;
    report(result);
}

void Delivery::report(const DeliveryResult& result)
{
    m_phase = Phase::Idle;
    emit finished(result);
}

// Listings and downloads of the FTP client: the server sends on the data
// connection and the client reads it within bounds, into a listing or into a
// temporary file that replaces the local one only when everything came.
#include "delivery/FtpClient.h"

#include "common/FolderWriter.h"

#include <QFileInfo>
#include <QTimer>

namespace {

FtpClient::TransferFailure failureOf(FtpListingReader::Fault fault)
{
    switch (fault) {
    case FtpListingReader::Fault::None:
        break;
    case FtpListingReader::Fault::TooManyNames:
        return FtpClient::TransferFailure::TooManyNames;
    case FtpListingReader::Fault::LineTooLong:
        return FtpClient::TransferFailure::LineTooLong;
    case FtpListingReader::Fault::TooLarge:
        return FtpClient::TransferFailure::TooLarge;
    }
    return FtpClient::TransferFailure::None;
}

} // namespace

void FtpClient::listDirectory()
{
    if (!beginOperation(Operation::List))
        return;
    resetTransfer();
    m_listed.clear();
    m_listingDropped = 0;
    m_listByNames = false;
    if (m_state != State::Ready)
        return failOperation(QStringLiteral("not logged in"));
    startReceiving();
}

void FtpClient::download()
{
    if (!beginOperation(Operation::Download))
        return;
    resetTransfer();
    if (m_state != State::Ready)
        return failOperation(QStringLiteral("not logged in"));
    if (!commandArgument(m_hostFileName))
        return failOperation(QStringLiteral("the file name cannot be sent"));
    if (m_expectedSize && *m_expectedSize > m_maxDownloadBytes)
        return failTransfer(TransferFailed, TransferFailure::TooLarge,
                            QStringLiteral("the file is larger than a download may be"));
    m_downloadIdentical = false;
    const QFileInfo local(m_localFileName);
    m_target = std::make_unique<FolderWriter>(local.absolutePath(), local.fileName());
    if (m_localModified)
        m_target->setModified(*m_localModified);
    if (!m_target->open()) {
        const QString why = m_target->errorString();
        m_target.reset();
        return failTransfer(TransferFailed, TransferFailure::LocalFile, why);
    }
    startReceiving();
}

void FtpClient::startReceiving()
{
    if (!m_server.passive && !m_data->listen(dataSetup()))
        return failTransfer(DataConnectionFailed, TransferFailure::DataConnection,
                            QStringLiteral("no place to listen for the data connection"));
    requestDataConnection();
}

// RFC 3659 is an extension: a server that does not know MLSD says so with
// 500, 502 or 504, and NLST gives the names without their facts.
void FtpClient::listByNamesInstead()
{
    closeData();
    m_listByNames = true;
    m_transferAccepted = false;
    m_transferFinal.reset();
    m_bytesReceived = 0;
    m_stallTimer->stop();
    m_floorTimer->stop();
    m_stepTimer->start(m_stepTimeout); // a new data connection: a new step
    startReceiving();
}

void FtpClient::maybeStartReceiving()
{
    if (!m_transferAccepted || !m_data->isReady())
        return;
    m_stepTimer->stop();
    m_stallTimer->start(m_stallTimeout);
    if (!m_floorTimer->isActive()) {
        m_bytesAtFloorCheck = m_bytesReceived;
        m_floorTimer->start(m_floorWindow);
    }
    readData();
}

void FtpClient::readData()
{
    while (receiving() && m_data->bytesAvailable() > 0) {
        const QByteArray bytes = m_data->read(BlockSize);
        m_stepTimer->stop();
        m_stallTimer->start(m_stallTimeout);
        if (!takeReceived(bytes))
            return;
    }
}

// False when the bytes ended the transfer as failed.
bool FtpClient::takeReceived(const QByteArray& bytes)
{
    m_bytesReceived += bytes.size();
    if (m_operation == Operation::List) {
        if (!m_listing)
            return true;
        m_listing->append(bytes);
        const FtpListingReader::Fault fault = m_listing->fault();
        if (fault == FtpListingReader::Fault::None)
            return true;
        failTransfer(TransferFailed, failureOf(fault),
                     QStringLiteral("the listing is beyond its bounds"));
        return false;
    }
    if (m_bytesReceived > m_maxDownloadBytes) {
        failTransfer(TransferFailed, TransferFailure::TooLarge,
                     QStringLiteral("the file is larger than a download may be"));
        return false;
    }
    if (m_expectedSize && m_bytesReceived > *m_expectedSize) {
        failTransfer(TransferFailed, TransferFailure::SizeMismatch,
                     QStringLiteral("more bytes than the file's size"));
        return false;
    }
    if (!m_target || !m_target->write(bytes)) {
        failTransfer(TransferFailed, TransferFailure::LocalFile,
                     m_target ? m_target->errorString() : QString());
        return false;
    }
    return true;
}

// RFC 959, 3.3: in stream mode the server's close of the data connection is
// the end of the data. The transfer is over once that close and a positive
// final reply have both come.
void FtpClient::maybeFinishReceive()
{
    if (!receiving())
        return;
    if (!dataAndReplyDone())
        return;
    if (!completeReceive())
        return;
    closeData();
    finishOperation(true);
}

// The listing's last line is read; the download is checked for its size and
// put in place of the local file. False when that failed the transfer.
bool FtpClient::completeReceive()
{
    if (m_operation == Operation::List) {
        m_listing->finish();
        if (m_listing->fault() != FtpListingReader::Fault::None) {
            failTransfer(TransferFailed, failureOf(m_listing->fault()),
                         QStringLiteral("the listing is beyond its bounds"));
            return false;
        }
        m_listed = m_listing->entries();
        m_listingDropped = m_listing->dropped();
        return true;
    }
    if (m_expectedSize && m_bytesReceived != *m_expectedSize) {
        failTransfer(TransferFailed, TransferFailure::SizeMismatch,
                     QStringLiteral("%1 bytes came, the file has %2")
                         .arg(m_bytesReceived)
                         .arg(*m_expectedSize));
        return false;
    }
    if (m_keepIdenticalFile && m_target->sameAsExisting()) {
        m_downloadIdentical = true;
        m_target->discard();
        return true;
    }
    if (!m_target->commit()) {
        failTransfer(TransferFailed, TransferFailure::LocalFile, m_target->errorString());
        return false;
    }
    return true;
}

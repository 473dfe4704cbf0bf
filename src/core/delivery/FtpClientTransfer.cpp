// The transfer of the FTP client: the data connection asked for, STOR and the
// file's bytes. Listings and downloads share it (FtpClientReceive.cpp); the
// connection itself is FtpDataConnection.
#include "delivery/FtpClient.h"

#include "common/FolderWriter.h"
#include <QTimer>

namespace {

// The code that reports a refused PASV or PORT: the server's own, unless that
// is a success code out of place, which leaves no data connection either.
int dataRefusalCode(int code)
{
    return isPositiveCompletion(code) ? FtpClient::DataConnectionFailed : code;
}

} // namespace

// --- the transfer ------------------------------------------------------------

bool FtpClient::inTransfer() const
{
    return m_operation == Operation::Upload || receiving();
}

bool FtpClient::receiving() const
{
    return m_operation == Operation::List || m_operation == Operation::Download;
}

void FtpClient::resetTransfer()
{
    m_bytesSent = 0;
    m_bytesReceived = 0;
    m_transferAccepted = m_sending = m_fileDone = false;
    m_transferFinal.reset();
    m_transferFailure = TransferFailure::None;
}

bool FtpClient::startUpload()
{
    if (!idle() || m_state != State::Ready) {
        // Most often the server closed the connection after the last step.
        m_lastReplyCode = NetworkFailed;
        m_error = QStringLiteral("not ready to upload");
        return false;
    }
    if (!commandArgument(m_hostFileName)) {
        m_lastReplyCode = TransferFailed;
        m_error = QStringLiteral("the file name cannot be sent");
        return false;
    }
    resetTransfer();
    m_file.setFileName(m_localFileName);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_lastReplyCode = TransferFailed;
        m_error = QStringLiteral("the local file cannot be read");
        return false;
    }
    if (!m_server.passive && !m_data->listen(dataSetup())) {
        m_file.close();
        m_lastReplyCode = DataConnectionFailed;
        m_error = QStringLiteral("no place to listen for the data connection");
        return false;
    }
    beginOperation(Operation::Upload);
    requestDataConnection();
    return true;
}

// PASV, or PORT with the place the data connection listens on.
void FtpClient::requestDataConnection()
{
    if (m_server.passive) {
        if (sendCommand("PASV"))
            m_state = State::PasvSent;
        return;
    }
    // RFC 959, 4.1.2: PORT names where the server connects.
    if (sendCommand("PORT", m_data->portArgument()))
        m_state = State::PortSent;
}

void FtpClient::sendTransferCommand()
{
    bool sent = false;
    switch (m_operation) {
    case Operation::Upload:
        sent = sendCommand("STOR", m_hostFileName);
        break;
    case Operation::Download:
        sent = sendCommand("RETR", m_hostFileName);
        break;
    case Operation::List:
        m_listing.emplace(m_listByNames ? FtpListingReader::Format::Names
                                        : FtpListingReader::Format::Facts,
                          m_listingLimits);
        sent = sendCommand(m_listByNames ? "NLST" : "MLSD");
        break;
    default:
        return;
    }
    if (sent)
        m_state = State::TransferSent;
}

// How this transfer's data connection is opened: the way its bytes go, and
// with TLS the control connection's configuration, the server's name and pin.
FtpDataConnection::Setup FtpClient::dataSetup() const
{
    FtpDataConnection::Setup setup;
    setup.direction =
        receiving() ? FtpDataConnection::Direction::Receive : FtpDataConnection::Direction::Send;
    if (m_server.tls)
        setup.tls =
            FtpDataConnection::Tls{tlsConfiguration(), m_server.host, m_server.pinnedSha256};
    return setup;
}

void FtpClient::handleTransferReply(const FtpReply& reply)
{
    switch (m_state) {
    case State::PasvSent:
        if (reply.code < 200)
            return;
        if (reply.code != 227 && reply.code != 200)
            return failTransfer(dataRefusalCode(reply.code), TransferFailure::Refused,
                                QStringLiteral("PASV refused"));
        return openPassiveData(reply);
    case State::PortSent:
        if (reply.code < 200)
            return;
        if (reply.code != 200 && reply.code != 227)
            return failTransfer(dataRefusalCode(reply.code), TransferFailure::Refused,
                                QStringLiteral("PORT refused"));
        return sendTransferCommand();
    case State::DataConnecting:
        if (reply.code >= 200)
            return failTransfer(DataConnectionFailed, TransferFailure::DataConnection,
                                QStringLiteral("unexpected reply"));
        return;
    case State::TransferSent:
        // RFC 959, 5.4: STOR, RETR and the listings answer 125 or 150 first,
        // then their final reply.
        if (reply.code < 200) {
            if (reply.code == 125 || reply.code == 150) {
                m_transferAccepted = true;
                m_data->startTlsOnceConnected();
                maybeStartMoving();
            }
            return;
        }
        return handleFinalTransferReply(reply);
    default:
        return;
    }
}

void FtpClient::handleFinalTransferReply(const FtpReply& reply)
{
    if (m_operation == Operation::List && !m_listByNames &&
        (reply.code == 500 || reply.code == 502 || reply.code == 504))
        return listByNamesInstead();
    if (!isPositiveCompletion(reply.code)) {
        // Refused at once, or ended by the server once the bytes flowed.
        const TransferFailure failure =
            m_transferAccepted && receiving() ? TransferFailure::Broken : TransferFailure::Refused;
        return failTransfer(reply.code, failure,
                            QStringLiteral("the transfer ended with %1").arg(reply.code));
    }
    m_transferFinal = reply.code;
    if (receiving()) {
        if (!m_transferAccepted || (reply.code != 226 && reply.code != 250))
            return failTransfer(TransferFailed, TransferFailure::Broken,
                                QStringLiteral("the server ended the transfer early"));
        return maybeFinishReceive();
    }
    if (!m_transferAccepted || !m_fileDone)
        return failTransfer(TransferFailed, TransferFailure::Broken,
                            QStringLiteral("the server ended the transfer early"));
    return maybeFinishUpload();
}

// RFC 959, 4.1.2 (PASV): the data connection goes to the port the reply
// names, on the host of the control connection.
void FtpClient::openPassiveData(const FtpReply& reply)
{
    m_state = State::DataConnecting;
    QString why;
    if (!m_data->connectPassive(reply.lines.constFirst(), dataSetup(), &why))
        return failTransfer(DataConnectionFailed, TransferFailure::DataConnection, why);
}

// In passive mode the transfer command goes once the data connection is
// made; in active mode it has gone already.
void FtpClient::onDataConnected()
{
    if (m_state == State::DataConnecting)
        sendTransferCommand();
}

void FtpClient::maybeStartMoving()
{
    if (receiving())
        maybeStartReceiving();
    else
        maybeStartSending();
}

void FtpClient::maybeStartSending()
{
    if (m_sending || !m_transferAccepted || !m_data->isReady())
        return;
    m_sending = true;
    m_stepTimer->stop();
    m_stallTimer->start(m_stallTimeout);
    pumpFile();
}

// Keeps at most a couple of blocks waiting in the socket, so that the count of
// bytes sent follows what has really gone out and the file is never read whole.
void FtpClient::pumpFile()
{
    while (m_data->isOpen() && !m_fileDone && m_data->bytesWaiting() < QueuedBlocks * BlockSize) {
        const QByteArray block = m_file.read(BlockSize);
        if (block.isEmpty()) {
            if (m_file.error() != QFileDevice::NoError)
                return failTransfer(TransferFailed, TransferFailure::LocalFile,
                                    QStringLiteral("the local file cannot be read"));
            m_fileDone = true;
            m_file.close();
            return m_data->endStreamIfFlushed();
        }
        m_data->write(block);
    }
}

void FtpClient::onDataWritten(qint64 bytes)
{
    if (m_operation != Operation::Upload)
        return;
    m_bytesSent += bytes;
    m_stallTimer->start(m_stallTimeout);
    pumpFile();
    if (m_fileDone)
        m_data->endStreamIfFlushed();
}

// The data connection broke while open, or it closed (cleanly or not). A
// close renews an upload's stall timeout; a break does not.
void FtpClient::onDataEnded(bool closed)
{
    if (receiving())
        return maybeFinishReceive();
    if (m_operation != Operation::Upload)
        return;
    if (closed && m_stallTimer->isActive())
        m_stallTimer->start(m_stallTimeout);
    maybeFinishUpload();
}

// Whether the data connection has closed cleanly and the final reply to the
// transfer command has come. A broken data connection fails the transfer
// once that reply has come; till then the reply tells the rest.
bool FtpClient::dataAndReplyDone()
{
    if (m_data->isBroken()) {
        if (m_transferFinal)
            failTransfer(TransferFailed, TransferFailure::Broken,
                         QStringLiteral("the data connection broke"));
        return false;
    }
    return m_transferFinal && m_data->closedCleanly();
}

// The transfer is over only when the final reply to STOR has come after the
// data connection was closed cleanly, so that no byte is cut off.
void FtpClient::maybeFinishUpload()
{
    if (m_operation != Operation::Upload)
        return;
    if (!dataAndReplyDone())
        return;
    closeData();
    finishOperation(true);
}

// A listing or download whose final reply is still awaited leaves the control
// connection out of step: a reply that comes later would answer the next
// command. That connection is closed; an upload's is left to its QUIT.
void FtpClient::failTransfer(int code, TransferFailure failure, const QString& reason)
{
    if (!inTransfer())
        return;
    m_lastReplyCode = code;
    m_transferFailure = failure;
    if (receiving() && m_awaitingReply)
        return failAndClose(reason);
    failOperation(reason);
}

void FtpClient::closeData()
{
    m_data->close();
    m_file.close();
    m_target.reset(); // a download not committed leaves no temporary file
    m_listing.reset();
}

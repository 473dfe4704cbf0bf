// The transfer of the FTP client: the data connection, STOR and the file's
// bytes. Listings and downloads share the data connection (FtpClientReceive.cpp).
#include "delivery/FtpClient.h"

#include "common/FolderWriter.h"
#include <QHostAddress>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The IPv4 form of an address, also of an IPv4-mapped IPv6 one.
std::optional<quint32> ipv4Of(const QHostAddress& address)
{
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool sameHost(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::TolerantConversion);
}

// The code that reports a refused PASV or PORT: the server's own, unless that
// is a success code out of place, which leaves no data connection either.
int dataRefusalCode(int code)
{
    return isPositiveCompletion(code) ? FtpClient::DataConnectionFailed : code;
}

// Where the server connects in active mode. With TLS the connection it opens
// is a TLS client connection all the same (RFC 4217, 7: the FTP client is
// always the TLS client).
class DataListener final : public QTcpServer {
public:
    DataListener(bool tls, QObject* parent) : QTcpServer(parent), m_tls(tls) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        addPendingConnection(socket);
    }

private:
    bool m_tls;
};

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
    m_dataLink.resetFlags();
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
    if (!m_server.passive && !listenForData()) {
        m_file.close();
        m_lastReplyCode = DataConnectionFailed;
        m_error = QStringLiteral("no place to listen for the data connection");
        return false;
    }
    beginOperation(Operation::Upload);
    requestDataConnection();
    return true;
}

// PASV, or PORT with the place listenForData() opened.
void FtpClient::requestDataConnection()
{
    if (m_server.passive) {
        if (sendCommand("PASV"))
            m_state = State::PasvSent;
        return;
    }
    // RFC 959, 4.1.2: PORT h1,h2,h3,h4,p1,p2 names where the server connects.
    const quint32 host = *ipv4Of(m_dataLink.listener->serverAddress());
    const quint16 port = m_dataLink.listener->serverPort();
    const QString argument = QStringLiteral("%1,%2,%3,%4,%5,%6")
                                 .arg(host >> 24)
                                 .arg((host >> 16) & 0xFF)
                                 .arg((host >> 8) & 0xFF)
                                 .arg(host & 0xFF)
                                 .arg(port >> 8)
                                 .arg(port & 0xFF);
    if (sendCommand("PORT", argument))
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

// Active mode listens only on the address the control connection uses here,
// which PORT can name only when it is an IPv4 address.
bool FtpClient::listenForData()
{
    const std::optional<quint32> local = ipv4Of(m_control->localAddress());
    if (!local)
        return false;
    m_dataLink.listener = new DataListener(m_server.tls, this);
    m_dataLink.listener->setMaxPendingConnections(1);
    connect(m_dataLink.listener, &QTcpServer::newConnection, this, &FtpClient::onDataAccepted);
    if (!m_dataLink.listener->listen(QHostAddress(*local), 0)) {
        delete m_dataLink.listener;
        return false;
    }
    return true;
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
                maybeStartDataTls();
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

// RFC 959, 4.1.2 (PASV): the reply names a host and a port. Only the port is
// used; the data connection goes to the host of the control connection.
void FtpClient::openPassiveData(const FtpReply& reply)
{
    QString why;
    const std::optional<quint16> port = passiveReplyPort(reply.lines.constFirst(), &why);
    if (!port)
        return failTransfer(DataConnectionFailed, TransferFailure::DataConnection, why);
    QTcpSocket* socket = m_server.tls ? new QSslSocket(this) : new QTcpSocket(this);
    adoptDataSocket(socket);
    connect(socket, &QTcpSocket::connected, this, &FtpClient::onDataConnected);
    m_state = State::DataConnecting;
    socket->connectToHost(m_control->peerAddress(), *port);
}

void FtpClient::onDataAccepted()
{
    while (m_dataLink.listener && m_dataLink.listener->hasPendingConnections()) {
        QTcpSocket* socket = m_dataLink.listener->nextPendingConnection();
        if (m_dataLink.socket || !sameHost(socket->peerAddress(), m_control->peerAddress())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        adoptDataSocket(socket);
        m_dataLink.listener->close();
        m_dataLink.connected = true;
        m_dataLink.ready = !m_server.tls;
        maybeStartDataTls();
        maybeStartMoving();
    }
}

void FtpClient::adoptDataSocket(QTcpSocket* socket)
{
    m_dataLink.socket = socket;
    connect(socket, &QTcpSocket::bytesWritten, this, &FtpClient::onDataBytesWritten);
    connect(socket, &QTcpSocket::errorOccurred, this, &FtpClient::onDataError);
    connect(socket, &QTcpSocket::disconnected, this, &FtpClient::onDataDisconnected);
    if (receiving()) {
        connect(socket, &QTcpSocket::readyRead, this, &FtpClient::onDataReadyRead);
        return;
    }
    // Whatever the server sends on an upload's connection is read and dropped.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
}

void FtpClient::onDataConnected()
{
    m_dataLink.connected = true;
    m_dataLink.ready = !m_server.tls;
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
    if (m_sending || !m_transferAccepted || !m_dataLink.ready || !m_dataLink.socket)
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
    while (m_dataLink.socket && !m_fileDone &&
           bytesWaiting(m_dataLink.socket) < QueuedBlocks * BlockSize) {
        const QByteArray block = m_file.read(BlockSize);
        if (block.isEmpty()) {
            if (m_file.error() != QFileDevice::NoError)
                return failTransfer(TransferFailed, TransferFailure::LocalFile,
                                    QStringLiteral("the local file cannot be read"));
            m_fileDone = true;
            m_file.close();
            return maybeEndDataStream();
        }
        m_dataLink.socket->write(block);
    }
}

void FtpClient::onDataBytesWritten(qint64 bytes)
{
    if (m_operation != Operation::Upload)
        return;
    m_bytesSent += bytes;
    m_stallTimer->start(m_stallTimeout);
    pumpFile();
    maybeEndDataStream();
}

void FtpClient::onDataError()
{
    if (!inTransfer() || !m_dataLink.socket)
        return;
    if (m_state == State::DataConnecting || !m_dataLink.ready)
        return failTransfer(
            DataConnectionFailed, TransferFailure::DataConnection,
            QStringLiteral("the data connection failed: %1").arg(m_dataLink.socket->errorString()));
    const bool closedByServer =
        m_dataLink.socket->error() == QAbstractSocket::RemoteHostClosedError;
    if (receiving()) {
        if (closedByServer)
            return endOfReceivedData(true);
        m_dataLink.broken = true;
        return maybeFinishReceive();
    }
    if (m_dataLink.ended && closedByServer)
        return; // the server's close after the end of the file: see onDataDisconnected
    m_dataLink.broken = true;
    maybeFinishUpload();
}

void FtpClient::onDataDisconnected()
{
    if (receiving())
        return endOfReceivedData(false);
    if (m_operation != Operation::Upload)
        return;
    if (m_dataLink.ended && !m_dataLink.broken) {
        m_dataLink.closedCleanly = true;
        m_dataLink.holdUntilServerCloses();
    } else
        m_dataLink.broken = true;
    if (m_stallTimer->isActive())
        m_stallTimer->start(m_stallTimeout);
    maybeFinishUpload();
}

// Whether the data connection has closed cleanly and the final reply to the
// transfer command has come. A broken data connection fails the transfer
// once that reply has come; till then the reply tells the rest.
bool FtpClient::dataAndReplyDone()
{
    if (m_dataLink.broken) {
        if (m_transferFinal)
            failTransfer(TransferFailed, TransferFailure::Broken,
                         QStringLiteral("the data connection broke"));
        return false;
    }
    return m_transferFinal && m_dataLink.closedCleanly;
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
    m_dataLink.close();
    m_file.close();
    m_target.reset(); // a download not committed leaves no temporary file
    m_listing.reset();
}

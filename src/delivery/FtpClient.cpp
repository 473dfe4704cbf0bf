/*
 * Drives an FTP session over one control connection, one operation at a time: log in, set the
 * transfer type, change directory, upload, quit. An operation sends a command and moves m_state;
 * replies come back through handleReply(), which uses that state to tell what they answer, until
 * finishOperation() or failOperation() ends it. The result is then emitted as finished() on a
 * later turn of the event loop. Login must come first, since the later commands need State::Ready.
 * An upload adds a second connection for the data and ends well only when the server's reply and a
 * clean close of that connection have both been seen.
 */
#include "delivery/FtpClient.h"

#include "utils/Cp1251.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr qint64 ControlReadChunk = 16 * 1024;

bool isPositiveCompletion(int code)
{
    return code >= 200 && code <= 299;
}

// The IPv4 form of an address, also of an IPv4-mapped IPv6 one.
std::optional<quint32> ipv4Of(const QHostAddress& address)
{
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The tolerant comparison makes an IPv4 address equal to its IPv4-mapped IPv6 form, which a
// dual-stack socket may report for the same host.
bool sameHost(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::TolerantConversion);
}

// RFC 959, 4.1: an argument ends at the line end, so it may hold no control byte.
FtpClient::ArgumentFault faultOfBytes(const QByteArray& bytes)
{
    for (const char c : bytes) {
        // Plain char may be signed, and then the Cyrillic letters of code page 1251, which lie at
        // 0x80 and above, would be negative and wrongly fall under 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return FtpClient::ArgumentFault::Unsendable;
    }
    // Length is judged last, so a text that is too long and also holds a control byte is reported
    // as Unsendable. The limit counts encoded bytes, and exactly MaxArgumentBytes is still
    // allowed.
    if (bytes.size() > FtpClient::MaxArgumentBytes)
        return FtpClient::ArgumentFault::TooLong;
    return FtpClient::ArgumentFault::None;
}

// The code that reports a refused PASV or PORT: the server's own, unless that
// is a success code out of place, which leaves no data connection either.
int refusalCode(int code)
{
    // For example, a PASV answered with 502 keeps 502, while one answered with 250 becomes
    // DataConnectionFailed, so that a failed upload never shows a success code.
    return isPositiveCompletion(code) ? FtpClient::DataConnectionFailed : code;
}

} // namespace

// Two single-shot timers watch over the work. The step timer bounds an operation from its start;
// during an upload the stall timer takes over once the file is being sent.
FtpClient::FtpClient(QObject* parent) : QObject(parent)
{
    m_control = new QTcpSocket(this);
    // Limits unread control data to 4 * 16 KiB = 64 KiB, so a server that floods the connection
    // cannot fill the memory.
    m_control->setReadBufferSize(4 * ControlReadChunk);
    m_stepTimer = new QTimer(this);
    m_stepTimer->setSingleShot(true);
    m_stallTimer = new QTimer(this);
    m_stallTimer->setSingleShot(true);

    connect(m_control, &QTcpSocket::connected, this, &FtpClient::onControlConnected);
    connect(m_control, &QTcpSocket::readyRead, this, &FtpClient::onControlReadyRead);
    connect(m_control, &QTcpSocket::errorOccurred, this, &FtpClient::onControlError);
    connect(m_control, &QTcpSocket::disconnected, this, &FtpClient::onControlDisconnected);
    connect(m_stepTimer, &QTimer::timeout, this, &FtpClient::onStepTimeout);
    connect(m_stallTimer, &QTimer::timeout, this, [this] {
        failUpload(TransferFailed, QStringLiteral("the transfer made no progress"));
    });
}

FtpClient::~FtpClient()
{
    // Nothing may report from here on: whoever listened is going away too.
    blockSignals(true);
    // Aborting a socket emits its signals at once. The slots are cut off first, so that
    // closeConnections() below does not call back into an object being destroyed.
    m_control->disconnect(this);
    if (m_data)
        m_data->disconnect(this);
    if (m_listener)
        m_listener->disconnect(this);
    m_operation = Operation::None;
    closeConnections();
}

std::optional<QByteArray> FtpClient::commandArgument(const QString& text)
{
    std::optional<QByteArray> bytes = Cp1251::fromText(text);
    if (!bytes || faultOfBytes(*bytes) != ArgumentFault::None)
        return std::nullopt;
    return bytes;
}

// Tells why a text cannot be sent, where commandArgument() only says that it cannot. A character
// missing from code page 1251 counts as Unsendable, like a control byte.
FtpClient::ArgumentFault FtpClient::argumentFault(const QString& text)
{
    const std::optional<QByteArray> bytes = Cp1251::fromText(text);
    return bytes ? faultOfBytes(*bytes) : ArgumentFault::Unsendable;
}

// Returns the first setting that fails, in the order of the table: host, user, password,
// directory, file. Later faults show up only after the earlier one is corrected.
std::optional<FtpClient::SettingFault> FtpClient::unsendableSetting() const
{
    const std::pair<Setting, const QString*> settings[] = {
        {Setting::HostName, &m_hostName},         {Setting::UserName, &m_userName},
        {Setting::PassWord, &m_passWord},         {Setting::HostDirName, &m_hostDirName},
        {Setting::HostFileName, &m_hostFileName},
    };
    for (const auto& [setting, text] : settings) {
        const ArgumentFault fault = argumentFault(*text);
        if (fault != ArgumentFault::None)
            return SettingFault{setting, fault};
    }
    return std::nullopt;
}

// True from the moment a connection attempt begins until the socket is fully closed, so it does
// not mean that a login has happened; State::Ready says that.
bool FtpClient::connected() const
{
    return m_control->state() != QAbstractSocket::UnconnectedState;
}

// --- operations -------------------------------------------------------------

bool FtpClient::beginOperation(Operation operation)
{
    // A refused start leaves the running operation, its timer and its error text untouched. The
    // failure is reported later, and only if that same operation is still running by then.
    if (!idle()) {
        // Not this operation's business to end the running one: report a
        // failure of the new one only.
        const quint64 serial = m_serial;
        QTimer::singleShot(0, this, [this, operation, serial] {
            if (serial == m_serial)
                emit finished(operation, false);
        });
        return false;
    }
    m_operation = operation;
    // The serial changes when an operation starts, when it ends and on abort(). A delayed report
    // remembers its value and is dropped if the number has moved on.
    ++m_serial;
    m_error.clear();
    // Started once per operation and not renewed by replies, so for a login this one span covers
    // the connection, the greeting, USER and PASS together.
    m_stepTimer->start(m_stepTimeout);
    return true;
}

// The common end of operations, good or bad. The operation is cleared before the signal goes out,
// so a slot of finished() can start the next one straight away.
void FtpClient::finishOperation(bool ok)
{
    m_stepTimer->stop();
    m_stallTimer->stop();
    const Operation operation = m_operation;
    m_operation = Operation::None;
    // With the control connection still up, the session is Ready again even after a failure, so a
    // refused CWD does not cost the login.
    if (m_state != State::Closed)
        m_state = connected() ? State::Ready : State::Closed;
    const quint64 serial = ++m_serial;
    // Emitting from the event loop keeps a listener from starting new work, or deleting this
    // object, in the middle of the socket slot that led here. If a new operation or abort() comes
    // first, this report is dropped.
    QTimer::singleShot(0, this, [this, operation, ok, serial] {
        if (serial == m_serial)
            emit finished(operation, ok);
    });
}

void FtpClient::failOperation(const QString& reason)
{
    m_error = reason;
    if (m_operation == Operation::Upload) {
        closeData();
        // The window judges the upload by its code: a failure may never
        // leave the code of an earlier step's success behind.
        if (isPositiveCompletion(m_lastReplyCode))
            m_lastReplyCode = TransferFailed;
    }
    finishOperation(false);
}

void FtpClient::failAndClose(const QString& reason)
{
    const Operation operation = m_operation;
    // abort() on the control socket emits disconnected() at once. With no operation set,
    // onControlDisconnected() returns quietly; the operation is then put back so that
    // failOperation() reports it once, with this reason.
    m_operation = Operation::None; // so that closing reports nothing of its own
    closeConnections();
    m_operation = operation;
    failOperation(reason);
}

// For failures of the connection itself. The code becomes NetworkFailed, so that no earlier server
// reply is taken for the cause.
void FtpClient::loseControlConnection(const QString& reason)
{
    m_lastReplyCode = NetworkFailed;
    failAndClose(reason);
}

void FtpClient::closeConnections()
{
    closeData();
    m_control->abort();
    m_reader.clear();
    m_state = State::Closed;
}

// The conditions are tested after beginOperation(), so a login that cannot even start is still
// reported through finished(), like one the server refuses.
void FtpClient::connectToServer()
{
    if (!beginOperation(Operation::Connect))
        return;
    if (connected())
        return failOperation(QStringLiteral("already connected"));
    if (m_hostName.isEmpty() || m_userName.isEmpty())
        return failOperation(QStringLiteral("no host name or no user name"));
    if (!commandArgument(m_hostName) || !commandArgument(m_userName) ||
        !commandArgument(m_passWord))
        return failOperation(QStringLiteral("the host, user name or password holds a "
                                            "character that cannot be sent"));
    m_reader.clear();
    m_state = State::Connecting;
    m_control->connectToHost(m_hostName, m_port);
}

void FtpClient::setTransferType()
{
    if (!beginOperation(Operation::TransferType))
        return;
    if (m_state != State::Ready)
        return failOperation(QStringLiteral("not logged in"));
    // The state moves on only when the command went out. When sendCommand() returns false it has
    // already ended the operation, and setting TypeSent would undo the state that left behind.
    if (sendCommand("TYPE", QStringLiteral("I")))
        m_state = State::TypeSent;
}

void FtpClient::changeDirectory()
{
    if (!beginOperation(Operation::ChangeDirectory))
        return;
    if (m_state != State::Ready)
        return failOperation(QStringLiteral("not logged in"));
    if (m_hostDirName.isEmpty())
        return failOperation(QStringLiteral("no directory"));
    if (sendCommand("CWD", m_hostDirName))
        m_state = State::CwdSent;
}

void FtpClient::quit()
{
    if (!beginOperation(Operation::Quit))
        return;
    // Before the control connection is up, no QUIT can be sent. What there is of it is dropped,
    // and the operation ends as failed.
    if (!connected() || m_state == State::Connecting) {
        closeConnections();
        return failOperation(QStringLiteral("not connected"));
    }
    if (sendCommand("QUIT"))
        m_state = State::QuitSent;
}

// Ends everything without a report. Raising the serial also cancels a finished() that was waiting
// to be emitted.
void FtpClient::abort()
{
    ++m_serial;
    m_operation = Operation::None;
    m_stepTimer->stop();
    m_stallTimer->stop();
    closeConnections();
}

// Returns false only after it has failed the operation itself, so callers just stop. A command
// without an argument is the bare verb; an empty argument still puts a space after it.
bool FtpClient::sendCommand(const char* verb, const std::optional<QString>& argument)
{
    QByteArray line(verb);
    if (argument) {
        const std::optional<QByteArray> bytes = commandArgument(*argument);
        if (!bytes) {
            failOperation(
                QStringLiteral("an argument of %1 cannot be sent").arg(QString::fromLatin1(verb)));
            return false;
        }
        line += ' ' + *bytes;
    }
    line += "\r\n";
    m_control->write(line);
    return true;
}

// --- control connection ------------------------------------------------------

void FtpClient::onControlConnected()
{
    // Only the state changes here; USER waits for the server's 220 greeting.
    if (m_state == State::Connecting)
        m_state = State::Greeting;
}

void FtpClient::onControlReadyRead()
{
    while (m_control->bytesAvailable() > 0) {
        m_reader.append(m_control->read(ControlReadChunk));
        // One chunk may hold several replies or only part of one. Complete replies are handled one
        // by one, and the rest stays in the reader for the next chunk.
        while (std::optional<FtpReply> reply = m_reader.takeReply()) {
            const quint64 serial = m_serial;
            handleReply(*reply);
            // An operation that ended here may have closed the connection.
            if (serial != m_serial && !connected())
                return;
        }
        if (m_reader.failed()) {
            // With nothing running there is no operation to fail, so the connection is just
            // closed.
            if (idle())
                return closeConnections();
            return loseControlConnection(QStringLiteral("the server broke the reply format"));
        }
    }
}

void FtpClient::onControlError()
{
    // When the server closes the connection, Qt emits disconnected() after this error. Handling
    // both would report the operation twice, and only the later slot can tell an expected close
    // after QUIT from a lost session.
    if (idle() || m_control->error() == QAbstractSocket::RemoteHostClosedError)
        return; // a close is handled where the connection ends
    loseControlConnection(QStringLiteral("control connection: %1").arg(m_control->errorString()));
}

void FtpClient::onControlDisconnected()
{
    m_reader.clear();
    // The old state is read before it is overwritten, because it tells whether the close was an
    // answer to QUIT.
    const State state = m_state;
    m_state = State::Closed;
    if (idle())
        return;
    // The server hung up without a 221. QUIT counts as failed, but the last reply code is left
    // alone.
    if (state == State::QuitSent)
        return finishOperation(false);
    m_lastReplyCode = NetworkFailed;
    failOperation(QStringLiteral("the server closed the control connection"));
}

// A late upload gives up only the data connection and keeps the login. In the other operations an
// answer is overdue, and since it could still arrive and be taken for the reply to a later
// command, the control connection is closed.
void FtpClient::onStepTimeout()
{
    if (m_operation == Operation::Upload) {
        // Still setting up the transfer: the data connection never became usable.
        failUpload(m_dataConnected ? TransferFailed : DataConnectionFailed,
                   QStringLiteral("no data connection in time"));
        return;
    }
    loseControlConnection(QStringLiteral("no answer in time"));
}

void FtpClient::handleReply(const FtpReply& reply)
{
    const bool preliminary = reply.code < 200;
    if (idle())
        return; // nothing asked: nothing to answer, and the code of the last operation stays
    // Preliminary replies such as 150 only announce that a final one will follow, so they are not
    // recorded as the result.
    if (!preliminary)
        m_lastReplyCode = reply.code;
    switch (m_state) {
    case State::Greeting:
    case State::UserSent:
    case State::PassSent:
        return handleLoginReply(reply);
    case State::TypeSent:
        if (preliminary)
            return;
        if (reply.code == 200)
            return finishOperation(true);
        return failOperation(QStringLiteral("TYPE I refused (%1)").arg(reply.code));
    case State::CwdSent:
        if (preliminary)
            return;
        if (reply.code == 200 || reply.code == 250 || reply.code == 257)
            return finishOperation(true);
        return failOperation(QStringLiteral("directory refused (%1)").arg(reply.code));
    case State::PasvSent:
    case State::DataConnecting:
    case State::PortSent:
    case State::StorSent:
        return handleUploadReply(reply);
    case State::QuitSent:
        if (preliminary)
            return;
        // The operation ends before the socket is closed, so that onControlDisconnected() finds
        // nothing running and does not report a second time.
        finishOperation(reply.code == 221);
        m_control->disconnectFromHost();
        return;
    case State::Closed:
    case State::Connecting:
    case State::Ready:
        return; // nothing asked: nothing to answer
    }
}

// RFC 959, 5.4: connection establishment (120 then 220) and login (USER, PASS).
// A connection that did not end in a login is closed: it is of no further use.
void FtpClient::handleLoginReply(const FtpReply& reply)
{
    if (reply.code < 200)
        return;
    switch (m_state) {
    case State::Greeting:
        if (reply.code != 220)
            return failAndClose(QStringLiteral("greeting %1").arg(reply.code));
        if (sendCommand("USER", m_userName))
            m_state = State::UserSent;
        return;
    case State::UserSent:
        // A 230 straight after USER means that the server wants no password, so PASS is skipped.
        if (reply.code == 230)
            return finishOperation(true);
        if (reply.code != 331)
            return failAndClose(QStringLiteral("user name refused (%1)").arg(reply.code));
        if (sendCommand("PASS", m_passWord))
            m_state = State::PassSent;
        return;
    case State::PassSent:
        if (reply.code == 230)
            return finishOperation(true);
        return failAndClose(QStringLiteral("login refused (%1)").arg(reply.code));
    default:
        return;
    }
}

// --- the transfer ------------------------------------------------------------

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
    // Clears what the last upload left behind. An old m_storFinal or m_dataClosedCleanly would let
    // maybeFinishUpload() call this transfer complete too early.
    m_bytesSent = 0;
    m_storAccepted = m_dataConnected = m_sending = m_fileDone = false;
    m_dataClosedCleanly = m_dataBroken = false;
    m_storFinal.reset();
    m_file.setFileName(m_localFileName);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_lastReplyCode = TransferFailed;
        m_error = QStringLiteral("the local file cannot be read");
        return false;
    }
    // Active mode needs an open listener before PORT is sent, because the command names its port.
    // The file is closed again on failure, as no operation is running yet to do it.
    if (!m_passive && !listenForData()) {
        m_file.close();
        m_lastReplyCode = DataConnectionFailed;
        m_error = QStringLiteral("no place to listen for the data connection");
        return false;
    }
    beginOperation(Operation::Upload);
    if (m_passive) {
        if (sendCommand("PASV"))
            m_state = State::PasvSent;
        return true;
    }
    // RFC 959, 4.1.2: PORT h1,h2,h3,h4,p1,p2 names where the server connects.
    const quint32 host = *ipv4Of(m_listener->serverAddress());
    const quint16 port = m_listener->serverPort();
    // Six decimal numbers, high byte first. Port 50000 becomes 195,80, since 195 * 256 + 80 =
    // 50000.
    const QString argument = QStringLiteral("%1,%2,%3,%4,%5,%6")
                                 .arg(host >> 24)
                                 .arg((host >> 16) & 0xFF)
                                 .arg((host >> 8) & 0xFF)
                                 .arg(host & 0xFF)
                                 .arg(port >> 8)
                                 .arg(port & 0xFF);
    if (sendCommand("PORT", argument))
        m_state = State::PortSent;
    return true;
}

// Active mode listens only on the address the control connection uses here,
// which PORT can name only when it is an IPv4 address.
bool FtpClient::listenForData()
{
    const std::optional<quint32> local = ipv4Of(m_control->localAddress());
    if (!local)
        return false;
    m_listener = new QTcpServer(this);
    m_listener->setMaxPendingConnections(1);
    connect(m_listener, &QTcpServer::newConnection, this, &FtpClient::onDataAccepted);
    // Port 0 lets the system pick a free one, which startUpload() reads back for PORT.
    if (!m_listener->listen(QHostAddress(*local), 0)) {
        delete m_listener;
        return false;
    }
    return true;
}

// The two modes meet in StorSent. Passive mode goes PasvSent, DataConnecting, then STOR once the
// data connection is open; active mode sends STOR as soon as PORT is accepted, and the server
// connects afterwards.
void FtpClient::handleUploadReply(const FtpReply& reply)
{
    switch (m_state) {
    case State::PasvSent:
        if (reply.code < 200)
            return;
        if (reply.code != 227 && reply.code != 200)
            return failUpload(refusalCode(reply.code), QStringLiteral("PASV refused"));
        return openPassiveData(reply);
    case State::PortSent:
        if (reply.code < 200)
            return;
        if (reply.code != 200 && reply.code != 227)
            return failUpload(refusalCode(reply.code), QStringLiteral("PORT refused"));
        if (sendCommand("STOR", m_hostFileName))
            m_state = State::StorSent;
        return;
    case State::DataConnecting:
        // No command is waiting for an answer while the data connection is being opened, so a
        // final reply here means that the two sides are out of step.
        if (reply.code >= 200)
            return failUpload(DataConnectionFailed, QStringLiteral("unexpected reply"));
        return;
    case State::StorSent:
        // RFC 959, 5.4: STOR answers 125 or 150 first, then its final reply.
        if (reply.code < 200) {
            if (reply.code == 125 || reply.code == 150) {
                m_storAccepted = true;
                maybeStartSending();
            }
            return;
        }
        if (!isPositiveCompletion(reply.code))
            return failUpload(reply.code, QStringLiteral("STOR ended with %1").arg(reply.code));
        // Kept rather than acted on at once, because a 226 may arrive while the data socket is
        // still closing; maybeFinishUpload() then waits for the close.
        m_storFinal = reply.code;
        // A success reply before the server accepted STOR, or before the file was read to its end,
        // cannot stand for the whole file.
        if (!m_storAccepted || !m_fileDone)
            return failUpload(TransferFailed,
                              QStringLiteral("the server ended the transfer early"));
        return maybeFinishUpload();
    default:
        return;
    }
}

// RFC 959, 4.1.2 (PASV): the reply names a host and a port. Only the port is
// used; the data connection goes to the host of the control connection.
void FtpClient::openPassiveData(const FtpReply& reply)
{
    QString why;
    const std::optional<quint16> port = passiveReplyPort(reply.lines.constFirst(), &why);
    if (!port)
        return failUpload(DataConnectionFailed, why);
    auto* socket = new QTcpSocket(this);
    // m_data must be set before connecting, since onDataError() ignores errors while there is no
    // data socket.
    adoptDataSocket(socket);
    connect(socket, &QTcpSocket::connected, this, &FtpClient::onDataConnected);
    m_state = State::DataConnecting;
    socket->connectToHost(m_control->peerAddress(), *port);
}

void FtpClient::onDataAccepted()
{
    // The listener is tested in each round because maybeStartSending() may fail the upload, and
    // closeData() then clears the pointer.
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        // Only one data connection is taken, and only from the host at the other end of the
        // control connection. Others are dropped, and the listener goes on waiting.
        if (m_data || !sameHost(socket->peerAddress(), m_control->peerAddress())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        adoptDataSocket(socket);
        // One connection is enough, so listening stops. The listener object itself is kept until
        // closeData(), because Qt makes accepted sockets its children and deleting it would delete
        // m_data too.
        m_listener->close();
        m_dataConnected = true;
        maybeStartSending();
    }
}

void FtpClient::adoptDataSocket(QTcpSocket* socket)
{
    m_data = socket;
    connect(socket, &QTcpSocket::bytesWritten, this, &FtpClient::onDataBytesWritten);
    connect(socket, &QTcpSocket::errorOccurred, this, &FtpClient::onDataError);
    connect(socket, &QTcpSocket::disconnected, this, &FtpClient::onDataDisconnected);
}

void FtpClient::onDataConnected()
{
    m_dataConnected = true;
    if (m_state == State::DataConnecting && sendCommand("STOR", m_hostFileName))
        m_state = State::StorSent;
}

// Called both when STOR is accepted and when the server's data connection arrives, as in active
// mode either may come first. Sending begins at the second of the two, and m_sending keeps it from
// beginning twice.
void FtpClient::maybeStartSending()
{
    if (m_sending || !m_storAccepted || !m_dataConnected || !m_data)
        return;
    m_sending = true;
    // The time allowed for setting up is over. From here on, only a pause without progress ends
    // the upload, however long the whole file takes.
    m_stepTimer->stop();
    m_stallTimer->start(m_stallTimeout);
    pumpFile();
}

// Keeps at most a couple of blocks waiting in the socket, so that the count of
// bytes sent follows what has really gone out and the file is never read whole.
void FtpClient::pumpFile()
{
    // Fills the socket up to QueuedBlocks blocks and then returns; onDataBytesWritten() calls
    // again when some have gone out. An empty file gives an empty first block and goes straight to
    // the close.
    while (m_data && !m_fileDone && m_data->bytesToWrite() < QueuedBlocks * BlockSize) {
        const QByteArray block = m_file.read(BlockSize);
        if (block.isEmpty()) {
            // An empty block means either the end of the file or a read error, and only the file's
            // error state tells them apart. Without this test a half-read file would pass for a
            // complete one.
            if (m_file.error() != QFileDevice::NoError)
                return failUpload(TransferFailed, QStringLiteral("the local file cannot be read"));
            // Set before the close, because disconnectFromHost() may emit disconnected() at once
            // when nothing is queued, and onDataDisconnected() needs the flag to see a clean end.
            m_fileDone = true;
            m_file.close();
            // RFC 959, 3.3: the end of the file is the close of the data connection.
            m_data->disconnectFromHost();
            return;
        }
        m_data->write(block);
    }
}

void FtpClient::onDataBytesWritten(qint64 bytes)
{
    if (m_operation != Operation::Upload)
        return;
    m_bytesSent += bytes;
    m_stallTimer->start(m_stallTimeout);
    pumpFile();
}

// While the data connection is still being opened, an error ends the upload at once. Later it is
// only noted, because the server's reply, such as 552 for lack of space, gives a better reason
// than the broken socket.
void FtpClient::onDataError()
{
    if (m_operation != Operation::Upload || !m_data)
        return;
    if (m_state == State::DataConnecting)
        return failUpload(DataConnectionFailed, QStringLiteral("the data connection failed"));
    m_dataBroken = true;
    maybeFinishUpload();
}

void FtpClient::onDataDisconnected()
{
    if (m_operation != Operation::Upload)
        return;
    // The close is clean only when it came after the last block was read, with no error and
    // nothing left unsent. Otherwise the server got less than the whole file.
    if (m_fileDone && !m_dataBroken && m_data && m_data->bytesToWrite() == 0)
        m_dataClosedCleanly = true;
    else
        m_dataBroken = true;
    // Gives the server a fresh span to send its final reply. If none comes, the stall timer fails
    // the upload.
    if (m_stallTimer->isActive())
        m_stallTimer->start(m_stallTimeout);
    maybeFinishUpload();
}

// The transfer is over only when the final reply to STOR has come after the
// data connection was closed cleanly, so that no byte is cut off.
void FtpClient::maybeFinishUpload()
{
    if (m_operation != Operation::Upload)
        return;
    if (m_dataBroken) {
        // The final reply is already here, so no better reason can follow. Even a 226 does not
        // count when the data connection broke.
        if (m_storFinal)
            return failUpload(TransferFailed, QStringLiteral("the data connection broke"));
        return; // the server's final reply tells the rest
    }
    if (!m_storFinal || !m_dataClosedCleanly)
        return;
    closeData();
    finishOperation(true);
}

// Sets the code before failOperation() looks at it, so a refusal such as 552 is kept. Calls that
// come after the upload has ended do nothing.
void FtpClient::failUpload(int code, const QString& reason)
{
    if (m_operation != Operation::Upload)
        return;
    m_lastReplyCode = code;
    failOperation(reason);
}

void FtpClient::closeData()
{
    if (m_data) {
        // Disconnected before abort(), which would otherwise call onDataDisconnected() and judge
        // an upload that is being torn down.
        m_data->disconnect(this);
        m_data->abort();
        // This may run inside a slot called by the socket itself, as in onDataError(), so deletion
        // waits for the event loop.
        m_data->deleteLater();
        m_data = nullptr;
    }
    if (m_listener) {
        m_listener->disconnect(this);
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    m_file.close();
}

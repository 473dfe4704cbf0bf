#include "delivery/FtpClient.h"

#include "common/Cp1251.h"
#include "settings/CertificatePin.h"
#include "settings/SettingsStore.h"

#include "common/FolderWriter.h"
#include <QSslSocket>
#include <QTimer>

namespace {

// Bytes taken from the control socket per read. The socket buffers at most four times this, 64
// KiB, so a server that floods the connection is held back by TCP instead of filling memory.
constexpr qint64 ControlReadChunk = 16 * 1024;

// RFC 959, 4.1: an argument ends at the line end, so it may hold no control byte.
FtpClient::ArgumentFault faultOfBytes(const QByteArray& bytes)
{
    for (const char c : bytes) {
        // Without the cast, a Windows-1251 letter such as 0xC0 would be -64 where char is signed,
        // fall below 0x20 and be refused.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return FtpClient::ArgumentFault::Unsendable;
    }
    // Counts encoded bytes; exactly 1024 still pass. The byte check runs first, so a text with
    // both faults is reported as Unsendable.
    if (bytes.size() > FtpClient::MaxArgumentBytes)
        return FtpClient::ArgumentFault::TooLong;
    return FtpClient::ArgumentFault::None;
}

} // namespace

FtpClient::FtpClient(QObject* parent) : QObject(parent)
{
    m_control = new QSslSocket(this);
    m_control->setReadBufferSize(4 * ControlReadChunk);
    m_stepTimer = new QTimer(this);
    m_stepTimer->setSingleShot(true);
    m_stallTimer = new QTimer(this);
    m_stallTimer->setSingleShot(true);
    m_floorTimer = new QTimer(this);

    connect(m_control, &QTcpSocket::connected, this, &FtpClient::onControlConnected);
    connect(m_control, &QTcpSocket::readyRead, this, &FtpClient::onControlReadyRead);
    connect(m_control, &QTcpSocket::errorOccurred, this, &FtpClient::onControlError);
    connect(m_control, &QTcpSocket::disconnected, this, &FtpClient::onControlDisconnected);
    connect(m_control, &QSslSocket::encrypted, this, &FtpClient::onControlEncrypted);
    connect(m_control, &QSslSocket::sslErrors, this, &FtpClient::onSslErrors);
    connect(m_stepTimer, &QTimer::timeout, this, &FtpClient::onStepTimeout);
    connect(m_stallTimer, &QTimer::timeout, this, [this] {
        failTransfer(TransferFailed, TransferFailure::Stalled,
                     QStringLiteral("the transfer made no progress"));
    });
    connect(m_floorTimer, &QTimer::timeout, this, &FtpClient::checkSpeedFloor);

    m_data = new FtpDataConnection(m_control, this);
    connect(m_data, &FtpDataConnection::connected, this, &FtpClient::onDataConnected);
    connect(m_data, &FtpDataConnection::ready, this, &FtpClient::maybeStartMoving);
    connect(m_data, &FtpDataConnection::failed, this, [this](const QString& reason) {
        failTransfer(DataConnectionFailed, TransferFailure::DataConnection, reason);
    });
    connect(m_data, &FtpDataConnection::readable, this, &FtpClient::readData);
    connect(m_data, &FtpDataConnection::written, this, &FtpClient::onDataWritten);
    connect(m_data, &FtpDataConnection::broke, this, [this] { onDataEnded(false); });
    connect(m_data, &FtpDataConnection::closed, this, [this] { onDataEnded(true); });
}

// Every window of a listing or a download must bring the floor's bytes.
void FtpClient::checkSpeedFloor()
{
    if (!receiving())
        return m_floorTimer->stop();
    if (m_bytesReceived - m_bytesAtFloorCheck < m_floorBytes)
        return failTransfer(TransferFailed, TransferFailure::Stalled,
                            QStringLiteral("the transfer is slower than the floor"));
    m_bytesAtFloorCheck = m_bytesReceived;
}

FtpClient::~FtpClient()
{
    // Nothing may report from here on: whoever listened is going away too.
    blockSignals(true);
    m_control->disconnect(this);
    m_data->disconnect(this);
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

FtpClient::ArgumentFault FtpClient::argumentFault(const QString& text)
{
    const std::optional<QByteArray> bytes = Cp1251::fromText(text);
    return bytes ? faultOfBytes(*bytes) : ArgumentFault::Unsendable;
}

std::optional<FtpClient::SettingFault> FtpClient::unsendableSetting() const
{
    const std::pair<Setting, const QString*> settings[] = {
        {Setting::HostName, &m_server.host},      {Setting::UserName, &m_server.user},
        {Setting::PassWord, &m_server.password},  {Setting::HostDirName, &m_server.directory},
        {Setting::HostFileName, &m_hostFileName},
    };
    for (const auto& [setting, text] : settings) {
        const ArgumentFault fault = argumentFault(*text);
        if (fault != ArgumentFault::None)
            return SettingFault{setting, fault};
    }
    return std::nullopt;
}

bool FtpClient::connected() const
{
    // Looking up, connecting and closing count as connected too, so a new connect is refused until
    // the socket has fully closed.
    return m_control->state() != QAbstractSocket::UnconnectedState;
}

// --- operations -------------------------------------------------------------

bool FtpClient::beginOperation(Operation operation)
{
    if (!idle()) {
        // Not this operation's business to end the running one: report a
        // failure of the new one only.
        const quint64 serial = m_serial;
        // The refusal is queued so that the caller never gets finished() from inside its own call.
        // It is dropped if the running operation ends or is aborted first, since either changes
        // the serial.
        QTimer::singleShot(0, this, [this, operation, serial] {
            if (serial == m_serial)
                emit finished(operation, false);
        });
        return false;
    }
    m_operation = operation;
    // Also cancels a report still in the queue. If an operation begins with serial 1 and ends with
    // 2, its finished() waits for serial 2; starting another one first makes it 3, and the old
    // report is lost.
    ++m_serial;
    m_error.clear();
    m_refusalCode = 0;
    // One deadline for the whole operation: for a connect it spans the TCP connection, the TLS
    // handshake and the login together.
    m_stepTimer->start(m_stepTimeout);
    return true;
}

void FtpClient::finishOperation(bool ok)
{
    m_stepTimer->stop();
    m_stallTimer->stop();
    m_floorTimer->stop();
    const Operation operation = m_operation;
    m_operation = Operation::None;
    if (m_state != State::Closed)
        m_state = connected() ? State::Ready : State::Closed;
    const quint64 serial = ++m_serial;
    QTimer::singleShot(0, this, [this, operation, ok, serial] {
        if (serial == m_serial)
            emit finished(operation, ok);
    });
}

void FtpClient::failOperation(const QString& reason)
{
    m_error = reason;
    // Failing while a final reply is handled: that reply is the refusal.
    m_refusalCode = m_replyInHand;
    // A transfer can fail while the last code is still a success from its preparation, such as 227
    // for PASV; that becomes 426, while an error code already set stays.
    if (inTransfer()) {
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
    m_operation = Operation::None; // so that closing reports nothing of its own
    closeConnections();
    // Restored because finishOperation() names the operation in its report. The connections are
    // closed by now, so the state remains Closed.
    m_operation = operation;
    failOperation(reason);
}

void FtpClient::loseControlConnection(const QString& reason)
{
    // Set before failing: 500 is no success code, so failOperation() leaves it in place even
    // during a transfer.
    m_lastReplyCode = NetworkFailed;
    failAndClose(reason);
}

void FtpClient::closeConnections()
{
    closeData();
    m_control->abort();
    // Drops a half-received reply, which would otherwise be joined to the first bytes of the next
    // connection.
    m_reader.clear();
    m_awaitingReply = false;
    m_state = State::Closed;
}

void FtpClient::connectToServer()
{
    if (!beginOperation(Operation::Connect))
        return;
    if (connected())
        return failOperation(QStringLiteral("already connected"));
    if (m_server.host.isEmpty() || m_server.user.isEmpty())
        return failOperation(QStringLiteral("no host name or no user name"));
    if (!commandArgument(m_server.host) || !commandArgument(m_server.user) ||
        !commandArgument(m_server.password))
        return failOperation(QStringLiteral("the host, user name or password holds a "
                                            "character that cannot be sent"));
    m_reader.clear();
    m_awaitingReply = false;
    m_greeted = false;
    m_tlsFailure = TlsFailure::None;
    m_offeredSha256.clear();
    if (m_server.tls) {
        m_control->setSslConfiguration(tlsConfiguration());
        m_control->setPeerVerifyName(m_server.host);
    }
    m_state = State::Connecting;
    m_control->connectToHost(m_server.host, m_port);
}

void FtpClient::setTransferType()
{
    if (!beginOperation(Operation::TransferType))
        return;
    if (m_state != State::Ready)
        return failOperation(QStringLiteral("not logged in"));
    if (sendCommand("TYPE", QStringLiteral("I")))
        m_state = State::TypeSent;
}

void FtpClient::changeDirectory()
{
    if (!beginOperation(Operation::ChangeDirectory))
        return;
    if (m_state != State::Ready)
        return failOperation(QStringLiteral("not logged in"));
    if (m_server.directory.isEmpty())
        return failOperation(QStringLiteral("no directory"));
    if (sendCommand("CWD", m_server.directory))
        m_state = State::CwdSent;
}

void FtpClient::requestSize()
{
    if (!beginOperation(Operation::Size))
        return;
    if (m_state != State::Ready)
        return failOperation(QStringLiteral("not logged in"));
    // Forgets the earlier answer, so a failed query cannot leave the size of another file behind.
    m_remoteSize.reset();
    if (sendCommand("SIZE", m_hostFileName))
        m_state = State::SizeSent;
}

void FtpClient::requestModificationTime()
{
    if (!beginOperation(Operation::ModificationTime))
        return;
    if (m_state != State::Ready)
        return failOperation(QStringLiteral("not logged in"));
    m_remoteModified.reset();
    if (sendCommand("MDTM", m_hostFileName))
        m_state = State::MdtmSent;
}

void FtpClient::quit()
{
    if (!beginOperation(Operation::Quit))
        return;
    // With no session to end, the quit is reported as failed, but everything is closed all the
    // same.
    if (!connected() || m_state == State::Connecting) {
        closeConnections();
        return failOperation(QStringLiteral("not connected"));
    }
    if (sendCommand("QUIT"))
        m_state = State::QuitSent;
}

void FtpClient::abort()
{
    ++m_serial;
    m_operation = Operation::None;
    m_stepTimer->stop();
    m_stallTimer->stop();
    m_floorTimer->stop();
    closeConnections();
}

// On false the operation has already been ended here, so callers set their waiting state only on
// true; doing it regardless would leave an idle client outside Ready. Setting it after the write
// is not too late, as replies arrive through the event loop.
bool FtpClient::sendCommand(const char* verb, const std::optional<QString>& argument)
{
    QByteArray line(verb);
    // Without an argument the bare verb is sent, as in "QUIT"; otherwise one space separates them,
    // as in "CWD data". The error text names the verb only, which keeps the password out of
    // errorString().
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
    m_awaitingReply = true;
    return true;
}

// --- control connection ------------------------------------------------------

void FtpClient::onControlConnected()
{
    if (m_state == State::Connecting)
        m_state = State::Greeting;
}

void FtpClient::onControlReadyRead()
{
    // One read may bring several replies, such as 120 and 220, or part of one. The inner loop
    // takes the complete ones, and the outer loop empties the socket, as readyRead is not repeated
    // for bytes left unread.
    while (m_control->bytesAvailable() > 0) {
        m_reader.append(m_control->read(ControlReadChunk));
        while (std::optional<FtpReply> reply = m_reader.takeReply()) {
            const quint64 serial = m_serial;
            // A 1xx reply counts as 0, because refusalCode() reports final replies only.
            m_replyInHand = reply->code >= 200 ? reply->code : 0;
            handleReply(*reply);
            m_replyInHand = 0;
            // An operation that ended here may have closed the connection.
            if (serial != m_serial && !connected())
                return;
        }
        if (m_reader.failed()) {
            // With no operation running there is nobody to report to, so the connection is closed
            // quietly.
            if (idle())
                return closeConnections();
            return loseControlConnection(QStringLiteral("the server broke the reply format"));
        }
    }
}

void FtpClient::onControlError()
{
    if (idle())
        return;
    // Only fills in a missing reason: a more exact one, such as PinMismatch, is kept.
    if (m_state == State::Handshaking && m_tlsFailure == TlsFailure::None)
        m_tlsFailure = TlsFailure::Handshake;
    if (m_control->error() == QAbstractSocket::RemoteHostClosedError)
        return; // a close is handled where the connection ends
    loseControlConnection(QStringLiteral("control connection: %1").arg(m_control->errorString()));
}

void FtpClient::onControlDisconnected()
{
    m_reader.clear();
    // Kept because the checks below need to know what was being waited for when the connection
    // ended.
    const State state = m_state;
    m_state = State::Closed;
    if (idle())
        return;
    // The server closed without answering QUIT: the quit fails, but the last reply code is left
    // alone. After an answered QUIT the client is already idle and returns above.
    if (state == State::QuitSent)
        return finishOperation(false);
    if (state == State::Handshaking && m_tlsFailure == TlsFailure::None)
        m_tlsFailure = TlsFailure::Handshake;
    m_lastReplyCode = NetworkFailed;
    failOperation(QStringLiteral("the server closed the control connection"));
}

void FtpClient::onStepTimeout()
{
    if (inTransfer()) {
        // Still setting up the transfer: the data connection never became usable.
        if (m_data->isConnected())
            failTransfer(TransferFailed, TransferFailure::Stalled,
                         QStringLiteral("no data connection in time"));
        else
            failTransfer(DataConnectionFailed, TransferFailure::DataConnection,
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
    // A 1xx reply announces another one, so the command stays open: of 150 followed by 226, only
    // 226 is recorded.
    if (!preliminary) {
        m_lastReplyCode = reply.code;
        m_awaitingReply = false;
    }
    switch (m_state) {
    case State::Greeting:
    case State::AuthSent:
    case State::UserSent:
    case State::PassSent:
    case State::PbszSent:
    case State::ProtSent:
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
    case State::TransferSent:
        return handleTransferReply(reply);
    case State::SizeSent:
    case State::MdtmSent:
        return handleQueryReply(reply);
    case State::QuitSent:
        if (preliminary)
            return;
        // Finishing comes first, because disconnectFromHost() may emit disconnected at once, and
        // onControlDisconnected() would then fail a quit that had succeeded. A code other than 221
        // fails the quit, yet the connection still closes.
        finishOperation(reply.code == 221);
        m_control->disconnectFromHost();
        return;
    case State::Closed:
    case State::Connecting:
    case State::Handshaking:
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
        m_greeted = true;
        if (m_server.tls) {
            // RFC 4217, 4: nothing but AUTH before the handshake.
            if (sendCommand("AUTH", QStringLiteral("TLS")))
                m_state = State::AuthSent;
            return;
        }
        if (sendCommand("USER", m_server.user))
            m_state = State::UserSent;
        return;
    case State::AuthSent:
        if (reply.code != 234)
            return failTls(TlsFailure::Refused,
                           QStringLiteral("AUTH TLS refused (%1)").arg(reply.code));
        return startControlTls();
    case State::UserSent:
        if (reply.code == 230)
            return loggedIn();
        if (reply.code != 331)
            return failAndClose(QStringLiteral("user name refused (%1)").arg(reply.code));
        if (sendCommand("PASS", m_server.password))
            m_state = State::PassSent;
        return;
    case State::PassSent:
        if (reply.code == 230)
            return loggedIn();
        return failAndClose(QStringLiteral("login refused (%1)").arg(reply.code));
    case State::PbszSent:
        if (reply.code != 200)
            return failTls(TlsFailure::ProtectionRefused,
                           QStringLiteral("PBSZ refused (%1)").arg(reply.code));
        if (sendCommand("PROT", QStringLiteral("P")))
            m_state = State::ProtSent;
        return;
    case State::ProtSent:
        if (reply.code != 200)
            return failTls(TlsFailure::ProtectionRefused,
                           QStringLiteral("PROT P refused (%1)").arg(reply.code));
        return finishOperation(true);
    default:
        return;
    }
}

// RFC 4217, 9: with TLS the data connections are protected too, which PBSZ 0
// and PROT P ask for once the user is logged in.
void FtpClient::loggedIn()
{
    if (!m_server.tls)
        return finishOperation(true);
    if (sendCommand("PBSZ", QStringLiteral("0")))
        m_state = State::PbszSent;
}

// RFC 3659, 3 and 4: SIZE and MDTM answer "213 <value>" and nothing else.
void FtpClient::handleQueryReply(const FtpReply& reply)
{
    if (reply.code < 200)
        return;
    const bool size = m_state == State::SizeSent;
    const char* verb = size ? "SIZE" : "MDTM";
    if (reply.code != 213)
        return failOperation(
            QStringLiteral("%1 refused (%2)").arg(QLatin1String(verb)).arg(reply.code));
    // A 213 whose value cannot be read fails the operation as well, and refusalCode() is then 213,
    // the reply being handled.
    const std::optional<QByteArray> value = ftp213Value(reply.code, reply.lines);
    if (size)
        m_remoteSize = value ? ftpSizeValue(*value) : std::nullopt;
    else
        m_remoteModified = value ? ftpTimeValue(*value) : std::nullopt;
    // Tests whether a value is present, not whether it is zero, so an empty file's size of 0 is a
    // valid answer.
    if (size ? !m_remoteSize : !m_remoteModified)
        return failOperation(QStringLiteral("unreadable %1 reply").arg(QLatin1String(verb)));
    finishOperation(true);
}

FtpServer ftpServerOf(const SettingsValues& settings)
{
    return {settings.host,
            settings.user,
            settings.password,
            settings.directory,
            settings.passive,
            settings.tls,
            fingerprintDigest(settings.fingerprint)};
}

#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

namespace {

constexpr int ConnectTimeoutMs = 2000;
// A later start sends one key press and goes; a peer that lingers or talks
// on is dropped.
constexpr int ClientTimeoutMs = 10000;
constexpr int MaxMessagesPerClient = 16;

// Names listened under by this process: a second main window in the same
// process is not another instance and never takes the name from the first.
QSet<QString>& namesHeldByProcess()
{
    static QSet<QString> names;
    return names;
}

} // namespace

struct InstanceServer::Client {
    KeyMessageReader reader;
    int messages = 0;
    bool dropped = false;
};

QString instanceKey(const QString& windowClass, const QString& title)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(windowClass.toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(title.toCaseFolded().toUtf8());
    return windowClass + QLatin1Char('-') + QString::fromLatin1(hash.result().left(16).toHex());
}

QString instanceServerName(const QString& windowClass, const QString& title)
{
    const QString key = instanceKey(windowClass, title);
#if defined(Q_OS_WIN)
    // Pipe names are machine-wide; the user's name keeps them apart.
    return key + QLatin1Char('-') + qEnvironmentVariable("USERNAME");
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(key);
#endif
}

std::unique_ptr<QLocalSocket> findRunningInstance(const QString& serverName)
{
    if (serverName.isEmpty())
        return nullptr;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(serverName);
    if (!socket->waitForConnected(ConnectTimeoutMs))
        return nullptr;
    return socket;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptClients);
}

InstanceServer::~InstanceServer()
{
    namesHeldByProcess().remove(m_claimedName);
}

std::unique_ptr<QLocalSocket> InstanceServer::findRunningOrListen(const QString& serverName)
{
    if (serverName.isEmpty() || namesHeldByProcess().contains(serverName) || isListening())
        return nullptr;
    if (auto running = findRunningInstance(serverName))
        return running;
    if (listen(serverName) || m_server->serverError() != QAbstractSocket::AddressInUseError)
        return nullptr;
    // The name is held: by an instance that started just now, or by one that
    // is gone and left its name behind.
    if (auto running = findRunningInstance(serverName))
        return running;
    QLocalServer::removeServer(serverName);
    listen(serverName);
    return nullptr;
}

bool InstanceServer::listen(const QString& serverName)
{
    // No socket options on Unix: with them the server would be put in place
    // by a rename that replaces the name of a live instance. The runtime
    // folder already keeps other users out. A pipe is closed to them instead.
#if defined(Q_OS_WIN)
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
#endif
    if (!m_server->listen(serverName))
        return false;
    m_claimedName = serverName;
    namesHeldByProcess().insert(serverName);
    return true;
}

bool InstanceServer::isListening() const
{
    return m_server->isListening();
}

QString InstanceServer::fullServerName() const
{
    return m_server->fullServerName();
}

void InstanceServer::acceptClients()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto client = std::make_shared<Client>();
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, client] { readClient(socket, *client); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, client] {
            readClient(socket, *client); // what came just before the close
            socket->deleteLater();
        });
        timeout->start(ClientTimeoutMs);
        emit clientConnected();
        if (socket->bytesAvailable() > 0)
            readClient(socket, *client);
    }
}

void InstanceServer::readClient(QLocalSocket* socket, Client& client)
{
    if (client.dropped)
        return;
    client.reader.append(socket->readAll());
    while (const std::optional<KeyMessage> message = client.reader.next()) {
        if (++client.messages > MaxMessagesPerClient)
            break;
        emit keyMessageReceived(*message);
    }
    if (client.reader.hasError() || client.messages > MaxMessagesPerClient) {
        client.dropped = true;
        socket->abort();
    }
}

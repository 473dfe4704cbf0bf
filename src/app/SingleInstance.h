#pragma once

#include "app/PostKeyToWindow.h"

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One instance of the program per user. The running instance listens on a
// local socket whose name stands for its main window (window class and
// title); a new start looks there first and, when an instance answers, posts
// it a key press instead of opening a window of its own.

// The name of the main window: window class and title, the title's case
// ignored. Equal for titles that differ only in case.
QString instanceKey(const QString& windowClass, const QString& title);

// Where the instance of this user listens: the key in the user's runtime
// folder (owned by the user, closed to others). Empty when there is no such
// folder: the program then runs without the hand-off rather than talk to a
// peer it cannot trust.
QString instanceServerName(const QString& windowClass, const QString& title);

// The lookup: a connection to the instance listening under serverName, or
// null when none answers (none ever ran, or it is gone).
std::unique_ptr<QLocalSocket> findRunningInstance(const QString& serverName);

// The running instance's end: listens under the name and hands out the key
// messages that later starts post to it.
class InstanceServer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstanceServer)
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Looks for the instance listening under serverName. When one answers,
    // returns the connection to it. Otherwise takes the name over (a name
    // left by an instance that is gone is removed first), listens and
    // returns null. When this process already listens under the name, or
    // the name cannot be taken, returns null without listening: a start is
    // never blocked.
    std::unique_ptr<QLocalSocket> findRunningOrListen(const QString& serverName);
    bool isListening() const;
    QString fullServerName() const;

signals:
    // A later start connected (whatever it goes on to send).
    void clientConnected();
    void keyMessageReceived(const KeyMessage& message);

private:
    struct Client;
    bool listen(const QString& serverName);
    void acceptClients();
    void readClient(QLocalSocket* socket, Client& client);

    QLocalServer* m_server;
    QString m_claimedName; // the name this object holds in the process
};

#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

// A tiny FTP server whose every answer the test decides, for the ways a real
// server cannot misbehave: replies without a code, endless replies, huge
// lines, a trickle, silence, a final reply withheld, a listing or a file cut
// short. It listens on 127.0.0.1, keeps the command lines it receives and the
// bytes of the data connection, and sends on it what the test gives.
class ScriptedFtpServer final : public QObject {
public:
    // Called for each command line (without its line end); answers through send().
    using Responder = std::function<void(ScriptedFtpServer& server, const QByteArray& line)>;

    ScriptedFtpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    QByteArray greeting = "220 Scripted server ready.\r\n";
    Responder responder = &ScriptedFtpServer::answerNormally;
    // Called when a client connects, after the greeting has gone out.
    std::function<void(ScriptedFtpServer& server)> onConnection;
    bool completeWhenDataCloses = true; // send "226" when the data connection ends
    bool readData = true;               // false: accept the data connection, never read it
    bool lfAlone = false;               // end every reply line with LF alone

    QList<QByteArray> commands;
    int connections = 0;
    QByteArray received; // bytes of the data connection
    bool dataClosed = false;
    bool controlClosed = false;

    quint16 port() const { return m_server.serverPort(); }

    void send(QByteArray bytes)
    {
        if (lfAlone)
            bytes.replace("\r\n", "\n");
        if (m_control)
            m_control->write(bytes);
    }
    // Sends the bytes one at a time, one every interval.
    void trickle(const QByteArray& bytes, int intervalMs)
    {
        auto* timer = new QTimer(this);
        auto position = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, this, [this, timer, bytes, position] {
            if (*position >= bytes.size() || !m_control) {
                timer->deleteLater();
                return;
            }
            send(bytes.mid((*position)++, 1));
        });
        timer->start(intervalMs);
    }
    // Calls make() for more bytes to send whenever the client has taken the last ones.
    void sendForever(std::function<QByteArray()> make)
    {
        if (!m_control)
            return;
        QObject::connect(m_control, &QTcpSocket::bytesWritten, this, [this, make] {
            if (m_control && m_control->bytesToWrite() == 0)
                send(make());
        });
        send(make());
    }
    void closeControl()
    {
        if (m_control)
            m_control->disconnectFromHost();
    }
    // Sends the bytes on the data connection of the last PASV, as soon as it is
    // open, and closes it; once it is closed, finalReply goes on the control
    // connection, or, when finalReply is empty, the control connection is closed.
    void sendOnData(const QByteArray& bytes,
                    const QByteArray& finalReply = "226 Transfer complete.\r\n")
    {
        m_outgoing = bytes;
        m_finalAfterData = finalReply;
        m_sendPending = true;
        if (m_dataSocket)
            startSending();
    }
    // As sendOnData(), but one byte every interval: a server that trickles.
    void trickleOnData(const QByteArray& bytes, int intervalMs,
                       const QByteArray& finalReply = "226 Transfer complete.\r\n")
    {
        m_trickleMs = intervalMs;
        sendOnData(bytes, finalReply);
    }
    // Opens a data listener and gives the 227 reply that names it.
    QByteArray openPassive(const QByteArray& namedHost = "127,0,0,1")
    {
        m_data.reset(new QTcpServer);
        m_data->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_data.get(), &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_data->nextPendingConnection();
            m_dataSocket = socket;
            if (m_sendPending)
                return startSending();
            if (!readData) {
                socket->setReadBufferSize(1);
                return;
            }
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket] { received += socket->readAll(); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                if (socket == m_sendingSocket)
                    return; // the close after sendOnData() tells its own end
                received += socket->readAll();
                dataClosed = true;
                if (completeWhenDataCloses)
                    send("226 Transfer complete.\r\n");
            });
        });
        const quint16 p = m_data->serverPort();
        return "227 Entering Passive Mode (" + namedHost + ',' + QByteArray::number(p >> 8) + ',' +
               QByteArray::number(p & 0xFF) + ").\r\n";
    }

    static void answerNormally(ScriptedFtpServer& s, const QByteArray& line)
    {
        const QByteArray verb = line.split(' ').value(0).toUpper();
        if (verb == "USER")
            s.send("331 Password please.\r\n");
        else if (verb == "PASS")
            s.send("230 Logged in.\r\n");
        else if (verb == "TYPE")
            s.send("200 Type set.\r\n");
        else if (verb == "CWD")
            s.send("250 Directory changed.\r\n");
        else if (verb == "PASV")
            s.send(s.openPassive());
        else if (verb == "STOR")
            s.send("150 Go ahead.\r\n");
        else if (verb == "QUIT") {
            s.send("221 Bye.\r\n");
            s.closeControl();
        } else
            s.send("502 Not implemented.\r\n");
    }

    // Answers the command of the given verb as told, every other one normally:
    // "nocode" (a reply without a code), "endless" (a multi-line reply that
    // never ends), "oversized" (a line of a megabyte), "close" (the normal
    // answer, then the control connection closed), "garbage" (the normal
    // answer, then a line without a code), "refuse" (550) or "silent" (no
    // answer at all).
    static Responder misbehaveAt(const QByteArray& verb, const QString& how)
    {
        return [verb, how](ScriptedFtpServer& s, const QByteArray& line) {
            if (!line.startsWith(verb))
                return answerNormally(s, line);
            if (how == "nocode")
                s.send("Entering the mode you asked for\r\n");
            else if (how == "endless")
                s.sendForever([] { return QByteArray("150-more text\r\n").repeated(50); });
            else if (how == "oversized")
                s.send("227 " + QByteArray(1024 * 1024, '9') + "\r\n");
            else if (how == "close") {
                answerNormally(s, line);
                s.closeControl();
            } else if (how == "garbage") {
                answerNormally(s, line);
                s.send("Goodbye\r\n");
            } else if (how == "refuse")
                s.send("550 Refused.\r\n");
        };
    }

private:
    void startSending()
    {
        m_sendPending = false;
        m_sendingSocket = m_dataSocket;
        QObject::connect(m_dataSocket, &QTcpSocket::disconnected, this, [this] {
            if (m_finalAfterData.isEmpty())
                closeControl();
            else
                send(m_finalAfterData);
        });
        if (const int interval = std::exchange(m_trickleMs, 0); interval > 0)
            return startTrickling(interval);
        m_dataSocket->write(std::exchange(m_outgoing, QByteArray()));
        m_dataSocket->disconnectFromHost(); // once every byte is written
    }
    void startTrickling(int intervalMs)
    {
        auto* timer = new QTimer(this);
        QPointer<QTcpSocket> socket = m_dataSocket;
        const QByteArray bytes = std::exchange(m_outgoing, QByteArray());
        auto position = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, this, [timer, socket, bytes, position] {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
                timer->deleteLater();
                return;
            }
            if (*position >= bytes.size()) {
                timer->deleteLater();
                socket->disconnectFromHost();
                return;
            }
            socket->write(bytes.mid((*position)++, 1));
        });
        timer->start(intervalMs);
    }

    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++connections;
            m_control = socket;
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                m_buffer += socket->readAll();
                qsizetype end;
                while ((end = m_buffer.indexOf('\n')) >= 0) {
                    QByteArray line = m_buffer.left(end);
                    m_buffer.remove(0, end + 1);
                    if (line.endsWith('\r'))
                        line.chop(1);
                    commands.append(line);
                    if (responder)
                        responder(*this, line);
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, this,
                             [this] { controlClosed = true; });
            if (!greeting.isEmpty())
                send(greeting);
            if (onConnection)
                onConnection(*this);
        }
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_control;
    std::unique_ptr<QTcpServer> m_data;
    QPointer<QTcpSocket> m_dataSocket;
    QPointer<QTcpSocket> m_sendingSocket;
    QByteArray m_outgoing;
    QByteArray m_finalAfterData;
    bool m_sendPending = false;
    int m_trickleMs = 0;
    QByteArray m_buffer;
};

#pragma once

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

// What the FTPS tests need around the client: a throw-away certificate made
// by openssl, vsftpd run by the test on 127.0.0.1, and a relay that records
// the bytes the client puts on the control connection.

// A self-signed certificate and its key, made with `openssl req` for the test.
struct TestCertificate {
    QString certificatePath;
    QString keyPath;
    QString pemPath; // certificate and key in one file (pyftpdlib)
    QByteArray sha256;
    QSslCertificate certificate;
};

inline TestCertificate makeTestCertificate(const QString& folder, const QString& name,
                                           const QString& subjectAltName = "IP:127.0.0.1")
{
    TestCertificate made;
    made.certificatePath = QDir(folder).filePath(name + ".crt");
    made.keyPath = QDir(folder).filePath(name + ".key");
    made.pemPath = QDir(folder).filePath(name + ".pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "2", "-subj", "/CN=" + name, "-addext",
                   "subjectAltName=" + subjectAltName, "-keyout", made.keyPath, "-out",
                   made.certificatePath});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return made;
    const QList<QSslCertificate> read = QSslCertificate::fromPath(made.certificatePath);
    if (read.isEmpty())
        return made;
    made.certificate = read.first();
    made.sha256 = made.certificate.digest(QCryptographicHash::Sha256);
    QFile pem(made.pemPath);
    QFile certificate(made.certificatePath);
    QFile key(made.keyPath);
    if (pem.open(QIODevice::WriteOnly) && certificate.open(QIODevice::ReadOnly) &&
        key.open(QIODevice::ReadOnly))
        pem.write(certificate.readAll() + key.readAll());
    return made;
}

// A port that was free a moment ago, for a server that cannot be asked for one.
inline quint16 freeLocalPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// vsftpd on 127.0.0.1, standalone in the foreground, with anonymous uploads
// into "/upload" (its home is the test's folder). With tls it requires TLS for
// the login and the data, and the data connections to resume the control
// connection's TLS session (require_ssl_reuse=YES). Its protocol log keeps
// every command it received, PASS as "PASS <password>".
class VsftpdServer final {
public:
    VsftpdServer(bool tls, const TestCertificate& certificate)
    {
        m_folder.setAutoRemove(true);
        const QDir folder(m_folder.path());
        // vsftpd changes into the home as the user "ftp": the folders must be
        // open to it, and only the upload folder writable by it.
        QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                   QFileDevice::ExeOther);
        folder.mkpath(QStringLiteral("home/upload"));
        folder.mkpath(QStringLiteral("empty"));
        if (const passwd* ftp = getpwnam("ftp"))
            m_ownedByFtp = ::chown(QFile::encodeName(uploadFolder()).constData(), ftp->pw_uid,
                                   ftp->pw_gid) == 0;
        m_port = freeLocalPort();
        QStringList config{
            "listen=YES",
            "listen_ipv6=NO",
            "listen_address=127.0.0.1",
            "listen_port=" + QString::number(m_port),
            "background=NO",
            "anonymous_enable=YES",
            "local_enable=NO",
            "write_enable=YES",
            "anon_upload_enable=YES",
            "anon_umask=022",
            "anon_root=" + folder.filePath("home"),
            "ftp_username=ftp",
            "secure_chroot_dir=" + folder.filePath("empty"),
            "connect_from_port_20=NO",
            "seccomp_sandbox=NO",
            "isolate=NO",
            "isolate_network=NO",
            "xferlog_enable=YES",
            "xferlog_std_format=NO",
            "log_ftp_protocol=YES",
            "vsftpd_log_file=" + logPath(),
        };
        if (tls)
            config += QStringList{
                "ssl_enable=YES",
                "allow_anon_ssl=YES",
                "force_anon_logins_ssl=YES",
                "force_anon_data_ssl=YES",
                "require_ssl_reuse=YES",
                "rsa_cert_file=" + certificate.certificatePath,
                "rsa_private_key_file=" + certificate.keyPath,
            };
        QFile file(folder.filePath("vsftpd.conf"));
        if (file.open(QIODevice::WriteOnly))
            file.write(config.join('\n').toUtf8() + '\n');
        file.close();
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral("vsftpd"), {file.fileName()});
        m_process.waitForStarted(5000);
    }
    ~VsftpdServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    VsftpdServer(const VsftpdServer&) = delete;
    VsftpdServer& operator=(const VsftpdServer&) = delete;

    static bool canRun() { return ::geteuid() == 0 && getpwnam("ftp") != nullptr; }

    quint16 port() const { return m_port; }
    bool ready() const
    {
        if (!m_ownedByFtp || m_process.state() != QProcess::Running)
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        return probe.waitForConnected(200) && probe.waitForReadyRead(2000) &&
               probe.readAll().startsWith("220");
    }
    QString uploadFolder() const { return QDir(m_folder.path()).filePath("home/upload"); }
    QString logPath() const { return QDir(m_folder.path()).filePath("vsftpd.log"); }
    // The commands of the protocol log, in the order received.
    QList<QByteArray> commands() const
    {
        static const QRegularExpression command(
            QStringLiteral("FTP command: Client \"[^\"]*\", \"(.*)\"$"));
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> found;
        for (const QByteArray& line : log.readAll().split('\n')) {
            const QRegularExpressionMatch match = command.match(QString::fromUtf8(line));
            if (match.hasMatch())
                found.append(match.captured(1).toUtf8());
        }
        return found;
    }
    QByteArray log() const
    {
        QFile log(logPath());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_ownedByFtp = false;
};

// A relay on 127.0.0.1 between the client and a server's control port, which
// records every byte the client sends: what anyone on the wire would see.
class RecordingRelay final : public QObject {
public:
    explicit RecordingRelay(quint16 serverPort) : m_serverPort(serverPort)
    {
        m_listener.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_listener, &QTcpServer::newConnection, this, [this] { accept(); });
    }
    quint16 port() const { return m_listener.serverPort(); }
    QByteArray fromClient; // everything the client sent, on every connection

private:
    void accept()
    {
        while (QTcpSocket* client = m_listener.nextPendingConnection()) {
            auto* server = new QTcpSocket(this);
            QPointer<QTcpSocket> c(client), s(server);
            QObject::connect(client, &QTcpSocket::readyRead, this, [this, c, s] {
                const QByteArray bytes = c->readAll();
                fromClient += bytes;
                if (s)
                    s->write(bytes);
            });
            QObject::connect(server, &QTcpSocket::readyRead, this, [c, s] {
                if (c)
                    c->write(s->readAll());
            });
            QObject::connect(client, &QTcpSocket::disconnected, server,
                             &QTcpSocket::disconnectFromHost);
            QObject::connect(server, &QTcpSocket::disconnected, client,
                             &QTcpSocket::disconnectFromHost);
            server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        }
    }

    QTcpServer m_listener;
    quint16 m_serverPort;
};

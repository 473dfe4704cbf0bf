/*
 * Runs Python child processes so that tests can upload to a real FTP server and inspect what
 * arrived. Construction blocks until the script reports its port on standard output; tests then
 * connect to that port, look at files under the home folder and read the transcript from disk. The
 * zip reader needs no running server, only an archive path.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The real FTP server of the delivery tests: pyftpdlib started on 127.0.0.1
// by ftp_server.py, with a user "user" whose home holds the folder "upload".
// Every command line it receives is kept in a transcript.
class PyFtpServer final {
public:
    explicit PyFtpServer(const QStringList& options = {})
    {
        QDir(m_home.path()).mkdir(QStringLiteral("upload"));
        m_process.setProgram(QStringLiteral(QUENDAR_PYTHON));
        m_process.setArguments(
            QStringList{QStringLiteral(QUENDAR_TESTS_DIR "/support/ftp_server.py"),
                        QStringLiteral("--root"), m_home.path(), QStringLiteral("--transcript"),
                        transcriptPath()} +
            options);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        QByteArray line;
        // A read may return part of a line, so pieces are joined until the line feed; each wait
        // lasts at most 20 seconds.
        while (m_process.waitForReadyRead(20000)) {
            line += m_process.readLine();
            if (line.endsWith('\n'))
                break;
        }
        // "PORT 40123" gives 40123; without such a line the port stays 0.
        if (line.startsWith("PORT "))
            m_port = static_cast<quint16>(line.mid(5).trimmed().toUInt());
    }
    ~PyFtpServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        // After a kill this waits for the process to end, before the members are destroyed.
        m_process.waitForFinished(5000);
    }
    PyFtpServer(const PyFtpServer&) = delete;
    PyFtpServer& operator=(const PyFtpServer&) = delete;

    quint16 port() const { return m_port; }
    QString home() const { return m_home.path(); }
    QString filePath(const QString& name) const { return m_home.filePath(name); }
    // The command lines received so far, without their line ends.
    QList<QByteArray> commands() const
    {
        QFile file(transcriptPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = file.readAll().split('\n');
        // The closing line feed leaves an empty last piece: "A\nB\n" splits into three, and two
        // are kept.
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        return lines;
    }

private:
    // Kept outside the home folder, so the transcript is not among the served files.
    QString transcriptPath() const { return m_work.filePath(QStringLiteral("transcript")); }

    // Declared before the process, so the folders are removed after it is destroyed.
    QTemporaryDir m_home;
    QTemporaryDir m_work;
    QProcess m_process;
    quint16 m_port = 0;
};

// Python's zipfile reads the archive back: the entry names and the bytes of
// the one entry, or an empty list when it cannot.
struct ZipReadBack {
    QStringList names;
    QByteArray content;
    bool deflated = false;
    bool encrypted = true;
};

inline ZipReadBack readZipWithPython(const QString& archive)
{
    QProcess python;
    // The flush puts both text lines ahead of the raw bytes, which bypass the text buffer.
    python.start(
        QStringLiteral(QUENDAR_PYTHON),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile\n"
                        "z = zipfile.ZipFile(sys.argv[1])\n"
                        "i = z.infolist()\n"
                        "sys.stdout.write('\\t'.join(x.filename for x in i) + '\\n')\n"
                        "sys.stdout.write('%d %d\\n' % (i[0].compress_type, i[0].flag_bits & 1))\n"
                        "sys.stdout.flush()\n"
                        "sys.stdout.buffer.write(z.read(i[0]))\n"),
         archive});
    python.waitForFinished(20000);
    ZipReadBack result;
    QByteArray out = python.readAllStandardOutput();
    if (python.exitCode() != 0)
        return result;
    // For "2025.dat\n8 0\n" the breaks are at 8 and 12, so the flags are "8 0" and the content
    // starts at 13.
    const qsizetype first = out.indexOf('\n');
    const qsizetype second = out.indexOf('\n', first + 1);
    result.names = QString::fromUtf8(out.left(first)).split(QLatin1Char('\t'));
    const QList<QByteArray> flags = out.mid(first + 1, second - first - 1).split(' ');
    result.deflated = flags.value(0) == "8";
    result.encrypted = flags.value(1) != "0";
    result.content = out.mid(second + 1);
    return result;
}

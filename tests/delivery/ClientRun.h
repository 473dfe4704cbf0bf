#pragma once

#include "delivery/FtpClient.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

// Runs the FTP client through a whole upload as the window does, for the
// client's tests.

inline const QString Archive = QStringLiteral("2026abc.dat.zip");

struct Outcome {
    FtpClient::Operation failedAt = FtpClient::Operation::None; // None when all went through
    int code = 0;  // the last reply code once the upload ended
    QString error; // the client's reason when a step failed
};

inline bool waitFor(QSignalSpy& spy, FtpClient::Operation operation, bool* ok)
{
    while (spy.isEmpty() && spy.wait(30000)) {
    }
    if (spy.isEmpty())
        return false;
    const QList<QVariant> args = spy.takeFirst();
    *ok = args.at(1).toBool();
    return args.at(0).value<FtpClient::Operation>() == operation;
}

// Connect, TYPE I, CWD, the upload, QUIT. A failure before the upload aborts,
// as the window's failure exit does.
inline Outcome runDelivery(FtpClient& client)
{
    using Op = FtpClient::Operation;
    QSignalSpy spy(&client, &FtpClient::finished);
    bool ok = false;
    const std::pair<Op, std::function<void()>> steps[] = {
        {Op::Connect, [&] { client.connectToServer(); }},
        {Op::TransferType, [&] { client.setTransferType(); }},
        {Op::ChangeDirectory, [&] { client.changeDirectory(); }},
    };
    for (const auto& [operation, run] : steps) {
        run();
        if (!waitFor(spy, operation, &ok) || !ok) {
            client.abort();
            return {operation, client.lastReplyCode(), client.errorString()};
        }
    }
    if (!client.startUpload()) {
        client.abort();
        return {Op::Upload, client.lastReplyCode(), client.errorString()};
    }
    const bool ended = waitFor(spy, Op::Upload, &ok);
    const Outcome outcome{ended && ok ? Op::None : Op::Upload, client.lastReplyCode(),
                          client.errorString()};
    client.quit();
    waitFor(spy, Op::Quit, &ok);
    if (!ok && client.connected())
        client.abort();
    return outcome;
}

inline QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(static_cast<quint32>(size));
    for (char& c : bytes)
        c = static_cast<char>(generator.bounded(256));
    return bytes;
}

inline void configure(FtpClient& client, quint16 port, const QString& user, const QString& password,
                      const QString& dir, bool passive)
{
    client.setPort(port);
    client.setLocalFileName(Archive);
    client.setHostFileName(Archive);
    client.setServer({QStringLiteral("127.0.0.1"), user, password, dir, passive});
}

// The client's server with one thing changed.
template <typename Change> void changeServer(FtpClient& client, Change change)
{
    FtpServer server = client.server();
    change(server);
    client.setServer(server);
}

inline QList<QByteArray> withoutPortNumbers(QList<QByteArray> lines)
{
    for (QByteArray& line : lines)
        if (line.startsWith("PORT 127,0,0,1,"))
            line = "PORT 127,0,0,1,*";
    return lines;
}

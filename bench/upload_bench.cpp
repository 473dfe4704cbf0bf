// Uploads one file with the program's FTP client and prints the seconds it took.
// Usage: upload_bench PORT FILE [active] [--user NAME] [--tls SHA256]
// (server 127.0.0.1, user "user" unless given, password "secret", directory
// "/upload"; --tls turns explicit TLS on with that certificate pinned, as 64
// hexadecimal digits; see upload_bench.sh and ftps_upload_bench.sh)
#include "delivery/FtpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: upload_bench PORT FILE [active]\n");
        return 2;
    }
    FtpClient client;
    client.setPort(static_cast<quint16>(QByteArray(argv[1]).toUInt()));
    const QString file = QString::fromLocal8Bit(argv[2]);
    client.setLocalFileName(file);
    client.setHostFileName(QFileInfo(file).fileName());
    client.setHostDirName(QStringLiteral("/upload"));
    client.setHostName(QStringLiteral("127.0.0.1"));
    client.setUserName(QStringLiteral("user"));
    client.setPassWord(QStringLiteral("secret"));
    client.setPassive(true);
    for (int i = 3; i < argc; ++i) {
        const QByteArray option(argv[i]);
        if (option == "active") {
            client.setPassive(false);
        } else if (option == "--user" && i + 1 < argc) {
            client.setUserName(QString::fromLocal8Bit(argv[++i]));
        } else if (option == "--tls" && i + 1 < argc) {
            client.setTls(true);
            client.setPinnedSha256(QByteArray::fromHex(argv[++i]));
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }

    QElapsedTimer timer;
    int result = 1;
    QObject::connect(&client, &FtpClient::finished, &app,
                     [&](FtpClient::Operation operation, bool ok) {
                         using Op = FtpClient::Operation;
                         if (!ok && operation != Op::Quit) {
                             std::fprintf(stderr, "failed at %d, code %d: %s\n", int(operation),
                                          client.lastReplyCode(), qPrintable(client.errorString()));
                             app.exit(1);
                             return;
                         }
                         switch (operation) {
                         case Op::Connect:
                             client.setTransferType();
                             break;
                         case Op::TransferType:
                             client.changeDirectory();
                             break;
                         case Op::ChangeDirectory:
                             timer.start();
                             if (!client.startUpload())
                                 app.exit(1);
                             break;
                         case Op::Upload:
                             std::printf("%.4f\n", timer.nsecsElapsed() / 1e9);
                             result = 0;
                             client.quit();
                             break;
                         default:
                             app.exit(result);
                             break;
                         }
                     });
    client.connectToServer();
    return app.exec();
}

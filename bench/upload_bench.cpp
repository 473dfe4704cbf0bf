// Uploading a file with the program's FTP client, from connecting to the end
// of the transfer (log-in, binary type, change of directory, store), as
// curl -T does: server 127.0.0.1, user "user", password "secret", directory
// "/upload".
//   upload_bench --file PATH PORT [active] [--user NAME] [--tls SHA256]
// --tls turns explicit TLS on with the server's certificate pinned (64
// hexadecimal digits); see ftps_upload_bench.sh.
#include "BenchSupport.h"

#include "delivery/FtpClient.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr const char* Usage =
        "upload_bench --file PATH PORT [active] [--user NAME] [--tls SHA256]";
    const bench::Options options = bench::parseOptions(argc, argv, Usage);
    if (options.file.isEmpty() || options.arguments.isEmpty()) {
        std::fprintf(stderr, "usage: %s\n", Usage);
        return 2;
    }
    FtpClient client;
    client.setPort(static_cast<quint16>(options.arguments[0].toUInt()));
    client.setLocalFileName(options.file);
    client.setHostFileName(QFileInfo(options.file).fileName());
    FtpServer server{QStringLiteral("127.0.0.1"), QStringLiteral("user"), QStringLiteral("secret"),
                     QStringLiteral("/upload")};
    for (qsizetype i = 1; i < options.arguments.size(); ++i) {
        const QString& option = options.arguments[i];
        if (option == QLatin1String("active")) {
            server.passive = false;
        } else if (option == QLatin1String("--user") && i + 1 < options.arguments.size()) {
            server.user = options.arguments[++i];
        } else if (option == QLatin1String("--tls") && i + 1 < options.arguments.size()) {
            server.tls = true;
            server.pinnedSha256 = QByteArray::fromHex(options.arguments[++i].toLatin1());
        } else {
            std::fprintf(stderr, "usage: %s\n", Usage);
            return 2;
        }
    }
    client.setServer(server);

    bench::Stopwatch watch;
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
                             if (!client.startUpload())
                                 app.exit(1);
                             break;
                         case Op::Upload:
                             bench::printFigure("upload", watch.seconds());
                             result = 0;
                             client.quit();
                             break;
                         default:
                             app.exit(result);
                             break;
                         }
                     });
    watch.restart();
    client.connectToServer();
    return app.exec();
}

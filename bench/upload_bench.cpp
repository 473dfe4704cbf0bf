// Uploading a file with the program's FTP client, from connecting to the end
// of the transfer (log-in, binary type, change of directory, store), as
// curl -T does: server 127.0.0.1, user "user", password "secret", directory
// "/upload".
//   upload_bench --file PATH PORT [active]
#include "BenchSupport.h"

#include "delivery/FtpClient.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr const char* Usage = "upload_bench --file PATH PORT [active]";
    const bench::Options options = bench::parseOptions(argc, argv, Usage);
    if (options.file.isEmpty() || options.arguments.isEmpty()) {
        std::fprintf(stderr, "usage: %s\n", Usage);
        return 2;
    }
    FtpClient client;
    client.setPort(static_cast<quint16>(options.arguments[0].toUInt()));
    client.setLocalFileName(options.file);
    client.setHostFileName(QFileInfo(options.file).fileName());
    client.setHostDirName(QStringLiteral("/upload"));
    client.setHostName(QStringLiteral("127.0.0.1"));
    client.setUserName(QStringLiteral("user"));
    client.setPassWord(QStringLiteral("secret"));
    client.setPassive(options.arguments.size() < 2);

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

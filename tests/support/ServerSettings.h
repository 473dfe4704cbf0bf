#pragma once
// The FTP settings of the upload tests, the settings that can never be sent
// to a server, and how a remote directory is stored.
#include "settings/SettingsStore.h"

#include <QtTest>

// A server on 127.0.0.1 (the test sets the port), reached as "user" with the
// password "secret", uploading into "/upload".
inline SettingsValues serverSettings(bool passive = true)
{
    SettingsValues v;
    v.host = QStringLiteral("127.0.0.1");
    v.user = QStringLiteral("user");
    v.password = QStringLiteral("secret");
    v.directory = QStringLiteral("/upload");
    v.passive = passive;
    return v;
}

// The columns "passive" and "dataCommand" of a data table, and a row for
// each kind of data connection: the command that opens it begins so.
inline void addDataConnectionRows()
{
    QTest::addColumn<bool>("passive");
    QTest::addColumn<QByteArray>("dataCommand");
    QTest::newRow("passive") << true << QByteArray("PASV");
    QTest::newRow("active") << false << QByteArray("PORT 127,0,0,1,");
}

// The commands of a whole upload of the archive with serverSettings(), its
// data connection opened by a command that begins with dataCommand.
inline void verifyUploadCommands(const QList<QByteArray>& commands, const QByteArray& archive,
                                 const QByteArray& dataCommand)
{
    QCOMPARE(commands.size(), 7);
    QCOMPARE(commands.mid(0, 4),
             (QList<QByteArray>{"USER user", "PASS secret", "TYPE I", "CWD /upload"}));
    QVERIFY(commands.at(4).startsWith(dataCommand));
    QCOMPARE(commands.mid(5), (QList<QByteArray>{"STOR " + archive, "QUIT"}));
}

// The first commands over TLS with serverSettings(): the protection asked for
// before the login, the data connection protected after it.
inline const QList<QByteArray> TlsLoginCommands = {"AUTH TLS", "USER user", "PASS secret", "PBSZ 0",
                                                   "PROT P"};

// The column "rightPin" of a data table: a row where the pin is the server's
// certificate's and one where it is another's.
inline void addPinRows()
{
    QTest::addColumn<bool>("rightPin");
    QTest::newRow("the server's certificate pinned") << true;
    QTest::newRow("another certificate pinned") << false;
}

inline const QString PinThatIsNone =
    QStringLiteral("Отпечатъкът в полето „Отпечатък SHA-256“ на настройките не е отпечатък SHA-256 "
                   "(64 шестнадесетични цифри). Поправете го в настройките или го изтрийте.");

// A setting that can never go to a server: the upload is refused with the
// message before any connection.
struct UnsendableSetting {
    QString SettingsValues::*field = nullptr;
    const char* entry = ""; // its entry on the settings panel
    QString value;
    QString message;
    bool tls = false; // a pin counts only with TLS on

    // The settings of serverSettings() with this one in place.
    SettingsValues applied() const
    {
        SettingsValues settings = serverSettings();
        settings.*field = value;
        settings.tls = tls;
        return settings;
    }
};
Q_DECLARE_METATYPE(UnsendableSetting)

// The column "setting" of a data table, and a row for each setting that can
// never be sent.
inline void addUnsendableSettingRows()
{
    QTest::addColumn<UnsendableSetting>("setting");
    const QString control = QStringLiteral("Настройките за връзка със сървъра съдържат знак, който "
                                           "не може да бъде изпратен (нов ред или друг "
                                           "управляващ знак). Поправете ги в настройките и "
                                           "запазете отново.");
    const QString tooLong = QStringLiteral("Стойността на „%1“ в настройките е по-дълга от 1024 "
                                           "байта и не може да бъде изпратена на сървъра. "
                                           "Поправете я в настройките и запазете отново.");
    QTest::newRow("user with a line end") << UnsendableSetting{
        &SettingsValues::user, "EftpUser", QStringLiteral("user\r\nDELE 2025.dat.zip"), control};
    QTest::newRow("host of 2000 bytes")
        << UnsendableSetting{&SettingsValues::host, "EftpHost", QString(2000, QLatin1Char('h')),
                             tooLong.arg(QStringLiteral("Host"))};
    QTest::newRow("password of 1025 bytes")
        << UnsendableSetting{&SettingsValues::password, "EftpPass", QString(1025, QLatin1Char('p')),
                             tooLong.arg(QStringLiteral("Password"))};
    QTest::newRow("directory of 1025 bytes") << UnsendableSetting{
        &SettingsValues::directory, "EftpDir", QLatin1Char('/') + QString(1024, QLatin1Char('d')),
        tooLong.arg(QStringLiteral("Directory"))};
    QTest::newRow("TLS with a pin that is none")
        << UnsendableSetting{&SettingsValues::fingerprint, "EftpFingerprint",
                             QStringLiteral("AB:CD"), PinThatIsNone, true};
}

// The columns "entered" and "stored" of a data table, and a row for each way
// a remote directory may be entered: it is stored beginning with "/".
inline void addRemoteDirectoryRows()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("stored");
    QTest::newRow("upload") << "upload"
                            << "/upload";
    QTest::newRow("empty") << ""
                           << "/";
    QTest::newRow("/upload") << "/upload"
                             << "/upload";
    QTest::newRow("leading space") << " upload"
                                   << "/ upload";
    QTest::newRow("//twice") << "//twice"
                             << "//twice";
}

// The settings file, the load at start-up and the lines that a store writes.
#include "TestConfig.h"
#include "settings/Scramble.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "support/TestDir.h"

#include <QtTest>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

Q_DECLARE_METATYPE(SettingsLoad::Source)

namespace {

const QByteArray SevenLines =
    "host\r\nuser\r\n8275BF\r\n/up\r\ntrue\r\nabc\r\n\xce\xf2\xe4\xe5\xeb\r\n";
const QByteArray RegistryCopy =
    "[General]\n0=reg-host\n1=reg-user\n2=8275BF\n3=/reg\n4=false\n5=r\n6=\xd0\x9e\n";

SettingsValues sampleValues()
{
    SettingsValues v;
    v.host = QStringLiteral("ftp.example.net");
    v.user = QStringLiteral("unit7");
    v.password = QStringLiteral("Ab1");
    v.directory = QStringLiteral("/upload");
    v.passive = true;
    v.suffix = QStringLiteral("abc");
    v.section = QStringLiteral("Отдел 3");
    return v;
}

} // namespace

class TestSettingsStore final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(registryCopyIsUnderTestConfig()); }
    void init() { removeRegistryCopy(); }
    void cleanup() { removeRegistryCopy(); }

    void load_data()
    {
        QTest::addColumn<QByteArray>("file");     // null: no settings file
        QTest::addColumn<QByteArray>("registry"); // null: no registry copy
        QTest::addColumn<SettingsLoad::Source>("source");
        QTest::addColumn<SettingsList>("lines");
        const SettingsList fromFile{
            "host", "user", "8275BF", "/up", "true", "abc", "\xce\xf2\xe4\xe5\xeb"};
        const SettingsList fromRegistry{"reg-host", "reg-user", "8275BF", "/reg",
                                        "false",    "r",        "\xce"};
        const SettingsList empty(7);
        QTest::newRow("file of seven lines")
            << SevenLines << QByteArray() << SettingsLoad::Source::File << fromFile;
        QTest::newRow("file of three lines")
            << QByteArray("h\r\nu\r\nAB\r\n") << QByteArray() << SettingsLoad::Source::File
            << SettingsList{"h", "u", "AB", "", "", "", ""};
        QTest::newRow("LF, CR and a last line without a break")
            << QByteArray("h\nu\rAB\r\n/d\ntrue") << QByteArray() << SettingsLoad::Source::File
            << SettingsList{"h", "u", "AB", "/d", "true", "", ""};
        QTest::newRow("lines after the seventh are kept out of use")
            << SevenLines + "eighth\r\n"
            << QByteArray() << SettingsLoad::Source::File << fromFile + SettingsList{"eighth"};
        QTest::newRow("empty file")
            << QByteArray("") << QByteArray() << SettingsLoad::Source::File << empty;
        QTest::newRow("file and registry copy: the file wins")
            << SevenLines << RegistryCopy << SettingsLoad::Source::File << fromFile;
        QTest::newRow("empty file and registry copy: the file wins")
            << QByteArray("") << RegistryCopy << SettingsLoad::Source::File << empty;
        QTest::newRow("registry copy only")
            << QByteArray() << RegistryCopy << SettingsLoad::Source::Registry << fromRegistry;
        QTest::newRow("neither") << QByteArray() << QByteArray() << SettingsLoad::Source::None
                                 << SettingsList();
        QTest::newRow("registry value of another kind")
            << QByteArray() << QByteArray("[General]\n0=a, b\n") << SettingsLoad::Source::Failed
            << SettingsList();
    }
    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, registry);
        QFETCH(SettingsLoad::Source, source);
        QFETCH(SettingsList, lines);
        TestDir dir;
        if (!file.isNull())
            QVERIFY(writeAllBytes(settingsFileName(), file));
        if (!registry.isNull())
            QVERIFY(writeRegistryCopyText(registry));
        const SettingsLoad load = loadStoredSettings(settingsFileName());
        QCOMPARE(load.source, source);
        QCOMPARE(load.lines, lines);
        QCOMPARE(load.error.isEmpty(), source != SettingsLoad::Source::Failed);
    }

    void unreadableFileIsNamed_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("a folder") << false;
#ifdef Q_OS_UNIX
        QTest::newRow("a named pipe") << true; // opening it would wait for a writer
#endif
    }
    void unreadableFileIsNamed()
    {
        QFETCH(bool, pipe);
        TestDir dir;
#ifdef Q_OS_UNIX
        if (pipe)
            QCOMPARE(mkfifo("Quendar.ini", 0600), 0);
#endif
        if (!pipe)
            QVERIFY(QDir().mkdir(settingsFileName())); // exists, but cannot be read
        QVERIFY(writeRegistryCopyText(RegistryCopy));
        const SettingsLoad load = loadStoredSettings(settingsFileName());
        QCOMPARE(load.source, SettingsLoad::Source::Failed);
        QVERIFY(load.lines.isEmpty());
        QCOMPARE(load.error, QStringLiteral("Файлът с настройките „Quendar.ini“ не може да бъде "
                                            "прочетен: не е обикновен файл"));
    }

    void passiveMode_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("passive");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("True") << QByteArray("True") << false;
        QTest::newRow("TRUE") << QByteArray("TRUE") << false;
        QTest::newRow("1") << QByteArray("1") << false;
        QTest::newRow("true and a space") << QByteArray("true ") << false;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void passiveMode()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, passive);
        QCOMPARE(settingsFromList({"", "", "", "", line, "", ""}).passive, passive);
    }

    void valuesFromLines()
    {
        const SettingsValues v = settingsFromList({"ftp.example.net", "unit7", "8275BF", "/upload",
                                                   "true", "abc", "\xce\xf2\xe4\xe5\xeb 3"});
        SettingsValues expected = sampleValues();
        QCOMPARE(v.host, expected.host);
        QCOMPARE(v.password, expected.password);
        QCOMPARE(v.section, expected.section);
        QVERIFY(v == expected);
        QVERIFY(settingsFromList({}) == SettingsValues());
    }

    void linesFromValues()
    {
        QString error;
        const std::optional<SettingsList> lines = settingsToList(sampleValues(), &error);
        QVERIFY2(lines, qPrintable(error));
        QCOMPARE(*lines, (SettingsList{"ftp.example.net", "unit7", "8275BF", "/upload", "true",
                                       "abc", "\xce\xf2\xe4\xe5\xeb 3"}));
        SettingsValues off = sampleValues();
        off.passive = false;
        off.password.clear();
        QCOMPARE(settingsToList(off, &error)->at(PassiveLine), QByteArray("false"));
        QCOMPARE(settingsToList(off, &error)->at(PasswordLine), QByteArray());
    }

    void passwordRoundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QString();
        QTest::newRow("cyrillic and signs") << QStringLiteral("Парола №5 €");
        QTest::newRow("127 characters") << QString(127, QLatin1Char('z'));
    }
    void passwordRoundTrip()
    {
        QFETCH(QString, password);
        SettingsValues v = sampleValues();
        v.password = password;
        const std::optional<SettingsList> lines = settingsToList(v, nullptr);
        QVERIFY(lines);
        QCOMPARE(lines->at(PasswordLine).size(), 2 * password.size());
        QCOMPARE(settingsFromList(*lines).password, password);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("password of 128 characters")
            << "password" << QString(128, QLatin1Char('p'))
            << QStringLiteral("Паролата е твърде дълга: може да има най-много 127 знака.");
        QTest::newRow("password beyond Windows-1251")
            << "password" << QStringLiteral("pä")
            << QStringLiteral(
                   "Паролата съдържа знак, който не може да бъде записан в настройките.");
        QTest::newRow("suffix climbing out")
            << "suffix" << QStringLiteral("../x")
            << QStringLiteral("Суфиксът на файла съдържа разделител на път „/“.\r\nТой става част "
                              "от името на файла с данни и не може да съдържа „/“, „\\“, „..“, "
                              "управляващи знаци и знаците < > : \" | ? *.");
        QTest::newRow("host with a line break")
            << "host" << QStringLiteral("a\nb")
            << QStringLiteral("Полето „Host“ съдържа знак за нов ред, който не може да бъде "
                              "записан в настройките.");
        QTest::newRow("section beyond Windows-1251")
            << "section" << QStringLiteral("Отдел 中")
            << QStringLiteral("Полето „Отдел“ съдържа знака „中“, който не може да бъде записан в "
                              "настройките.");
        QTest::newRow("directory beyond Windows-1251")
            << "directory" << QStringLiteral("/ä")
            << QStringLiteral("Полето „Directory“ съдържа знака „ä“, който не може да бъде "
                              "записан в настройките.");
    }
    void refused()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        SettingsValues v = sampleValues();
        if (field == "password")
            v.password = text;
        else if (field == "suffix")
            v.suffix = text;
        else if (field == "host")
            v.host = text;
        else if (field == "section")
            v.section = text;
        else
            v.directory = text;
        QString error;
        QVERIFY(!settingsToList(v, &error));
        QCOMPARE(error, message);
    }

    void directory_data()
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
    void directory()
    {
        QFETCH(QString, entered);
        QFETCH(QString, stored);
        QCOMPARE(normalisedDirectory(entered), stored);
    }

    void fileBytes()
    {
        TestDir dir;
        const SettingsList lines{"h", "", "8275BF", "/", "false", "", "\xce"};
        const FileResult written = writeSettingsFile(settingsFileName(), lines);
        QVERIFY2(written.ok, qPrintable(written.error));
        QCOMPARE(readAllBytes(settingsFileName()),
                 QByteArray("h\r\n\r\n8275BF\r\n/\r\nfalse\r\n\r\n\xce\r\n"));
        QVERIFY(hasOwnerOnlyRights(settingsFileName()));
        SettingsList read;
        QCOMPARE(readSettingsFile(settingsFileName(), read, nullptr), ReadOutcome::Read);
        QCOMPARE(read, lines);
    }

    void fileReplacedOwnerOnly()
    {
        TestDir dir;
        QVERIFY(writeAllBytes(settingsFileName(), "old\r\n"));
        QVERIFY(QFile::setPermissions(settingsFileName(), QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner |
                                                              QFileDevice::ReadOther));
        QVERIFY(writeSettingsFile(settingsFileName(), {"new"}).ok);
        QCOMPARE(readAllBytes(settingsFileName()), QByteArray("new\r\n"));
        QVERIFY(hasOwnerOnlyRights(settingsFileName()));
    }

    void fileThatCannotBeWritten()
    {
        TestDir dir;
        QVERIFY(QDir().mkdir(settingsFileName()));
        const FileResult written = writeSettingsFile(settingsFileName(), {"x"});
        QVERIFY(!written.ok);
        QVERIFY2(written.error.contains(QStringLiteral("„Quendar.ini“")),
                 qPrintable(written.error));
        QVERIFY(QFileInfo(settingsFileName()).isDir());
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"

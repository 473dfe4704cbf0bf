// The settings file, the load at start-up and the lines that a store writes.
#include "settings/CertificatePin.h"
#include "settings/Scramble.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "support/ServerSettings.h"
#include "support/TestConfig.h"
#include "support/TestDir.h"

#include <QtTest>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Follows the settings from storage to values and back. loadStoredSettings chooses between the
// settings file and the registry copy and returns raw lines, settingsFromList turns lines into
// SettingsValues, and settingsToList checks the values and produces lines that writeSettingsFile
// can store. Lines are Windows-1251 bytes and hold the password in scrambled form. The settings
// file has a relative name, so a test that touches it creates its TestDir first, while the
// registry copy is shared and is removed around each test. Refusals are compared word for word.
Q_DECLARE_METATYPE(SettingsLoad::Source)

namespace {

// The third line is the scrambled form of "Ab1" and the last is "Отдел" in Windows-1251. The last
// line is closed by CR LF like the others.
const QByteArray SevenLines =
    "host\r\nuser\r\n8275BF\r\n/up\r\ntrue\r\nabc\r\n\xce\xf2\xe4\xe5\xeb\r\n";
// The values differ from those of the file, apart from the password, so a test can tell which
// source was used. The bytes D0 9E are "О" in UTF-8; once loaded, the line holds the Windows-1251
// byte CE instead.
const QByteArray RegistryCopy =
    "[General]\n0=reg-host\n1=reg-user\n2=8275BF\n3=/reg\n4=false\n5=r\n6=\xd0\x9e\n";

// TLS and the fingerprint keep their defaults here, so these values are stored as seven lines.
// Tests of the protected connection set the two fields on top.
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
    // The tests below write and remove the registry copy, so none of them may run unless it lies
    // under the test configuration.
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
        QTest::newRow("lines after the seventh are read as they are")
            << SevenLines + "eighth\r\n"
            << QByteArray() << SettingsLoad::Source::File << fromFile + SettingsList{"eighth"};
        QTest::newRow("empty file")
            << QByteArray("") << QByteArray() << SettingsLoad::Source::File << empty;
        const QByteArray filler(MaxSettingsFileBytes - SevenLines.size(), 'x');
        QTest::newRow("a file as large as the bound")
            << SevenLines + filler << QByteArray() << SettingsLoad::Source::File
            << fromFile + SettingsList{filler};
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
        // How the settings file's place is taken, and the reason told.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "folder" << QStringLiteral("не е обикновен файл");
#ifdef Q_OS_UNIX
        // Opening it would wait for a writer.
        QTest::newRow("a named pipe") << "pipe" << QStringLiteral("не е обикновен файл");
#endif
        // Read whole, it would fill the memory and end the program.
        QTest::newRow("64 GB, sparse")
            << "sparse"
            << QStringLiteral("той е 65536 МБ, а файлът с настройките може да бъде "
                              "до 65536 байта");
        QTest::newRow("a byte beyond the bound")
            << "beyond"
            << QStringLiteral("той е 65537 байта, а файлът с настройките може да бъде "
                              "до 65536 байта");
    }
    void unreadableFileIsNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestDir dir;
        const auto sized = [](qint64 size) {
            QFile file(settingsFileName());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size)); // a hole: no disk space taken
        };
#ifdef Q_OS_UNIX
        if (kind == "pipe")
            QCOMPARE(mkfifo("Quendar.ini", 0600), 0);
#endif
        if (kind == "folder")
            QVERIFY(QDir().mkdir(settingsFileName())); // exists, but cannot be read
        if (kind == "sparse")
            sized(qint64(64) << 30);
        if (kind == "beyond")
            sized(MaxSettingsFileBytes + 1);
        QVERIFY(writeRegistryCopyText(RegistryCopy));
        const SettingsLoad load = loadStoredSettings(settingsFileName());
        QCOMPARE(load.source, SettingsLoad::Source::Failed);
        QVERIFY(load.lines.isEmpty());
        QCOMPARE(load.error, QStringLiteral("Файлът с настройките „Quendar.ini“ не може да бъде "
                                            "прочетен: ") +
                                 reason);
    }

    void passiveMode_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("passive");
        QTest::newRow("true") << QByteArray("true") << true;
        // The passive line must be exactly "true". The TLS line is read more freely, in any letter
        // case and with blanks around, so the two cannot share one comparison.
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
        // The line under test stands at index 4, the fifth line; the others are empty, which
        // settingsFromList accepts.
        QCOMPARE(settingsFromList({"", "", "", "", line, "", ""}).passive, passive);
    }

    void valuesFromLines()
    {
        const SettingsValues v = settingsFromList({"ftp.example.net", "unit7", "8275BF", "/upload",
                                                   "true", "abc", "\xce\xf2\xe4\xe5\xeb 3"});
        SettingsValues expected = sampleValues();
        // Some fields are compared singly first because QCOMPARE prints both values on a mismatch,
        // while the comparison of the whole says only that it failed.
        QCOMPARE(v.host, expected.host);
        QCOMPARE(v.password, expected.password);
        QCOMPARE(v.section, expected.section);
        QVERIFY(v == expected);
        // A list without lines gives default values, so missing lines are not read past the end of
        // the list.
        QVERIFY(settingsFromList({}) == SettingsValues());
    }

    void linesFromValues()
    {
        QString error;
        const std::optional<SettingsList> lines = settingsToList(sampleValues(), &error);
        // This check has to come before the lines are used: after a refusal the optional is empty,
        // and the error text says why.
        QVERIFY2(lines, qPrintable(error));
        QCOMPARE(*lines, (SettingsList{"ftp.example.net", "unit7", "8275BF", "/upload", "true",
                                       "abc", "\xce\xf2\xe4\xe5\xeb 3"}));
        SettingsValues off = sampleValues();
        off.passive = false;
        off.password.clear();
        // Passive mode switched off is written out as "false" and not left empty, though an empty
        // line would read back as off too.
        QCOMPARE(settingsToList(off, &error)->at(PassiveLine), QByteArray("false"));
        QCOMPARE(settingsToList(off, &error)->at(PasswordLine), QByteArray());
    }

    void passwordRoundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QString();
        // "№" and "€" have Windows-1251 bytes of their own, so these 11 characters become 11 bytes
        // and 22 digits.
        QTest::newRow("cyrillic and signs") << QStringLiteral("Парола №5 €");
        // This is the longest password accepted, 254 digits once scrambled. One character more is
        // refused, as the first row of refused_data shows.
        QTest::newRow("127 characters") << QString(127, QLatin1Char('z'));
    }
    void passwordRoundTrip()
    {
        QFETCH(QString, password);
        SettingsValues v = sampleValues();
        v.password = password;
        // The error pointer may be null when the caller does not want the text.
        const std::optional<SettingsList> lines = settingsToList(v, nullptr);
        QVERIFY(lines);
        // The size is counted in characters of the QString. It fits because each character becomes
        // one Windows-1251 byte and each byte two digits; in UTF-8 the Cyrillic row would be
        // longer.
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
        // The message says that a character cannot be stored but does not show it, unlike the
        // messages for the section and the directory, so no part of the password appears on
        // screen.
        QTest::newRow("password beyond Windows-1251")
            << "password" << QStringLiteral("pä")
            << QStringLiteral(
                   "Паролата съдържа знак, който не може да бъде записан в настройките.");
        // The suffix begins with ".." but the message names the separator, so the check for
        // separators comes first. The part up to the line break repeats what fileSuffixProblem
        // reports.
        QTest::newRow("suffix climbing out")
            << "suffix" << QStringLiteral("../x")
            << QStringLiteral("Суфиксът на файла съдържа разделител на път „/“.\r\nТой става част "
                              "от името на файла с данни и не може да съдържа „/“, „\\“, „..“, "
                              "управляващи знаци и знаците < > : \" | ? *.");
        // A line break inside a value would split it in two when stored and push all later
        // settings down by one line.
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
        // The field names are the test's own labels. A name not listed falls through to the
        // directory, so a row for another field needs its own branch.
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
        addRemoteDirectoryRows();
    }
    void directory()
    {
        QFETCH(QString, entered);
        QFETCH(QString, stored);
        QCOMPARE(normalisedDirectory(entered), stored);
    }

    // The fingerprint is stored as 64 upper-case hexadecimal digits, whichever
    // way it was typed; anything else is refused.
    void fingerprint_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // null: refused
        const QString digits =
            QStringLiteral("06FE6F10915B672CA9D3007047F84F37E8D6F60114596FF03318D0AAD4076B02");
        QString colons;
        // Puts a colon before each pair but the first: 32 pairs and 31 colons, 95 characters in
        // all.
        for (int i = 0; i < digits.size(); i += 2)
            colons += (i ? QStringLiteral(":") : QString()) + digits.mid(i, 2);
        // The expected text is empty but not null. Null marks a refusal in this table, while an
        // empty fingerprint is accepted and means that no pin is set.
        QTest::newRow("empty: no pin") << QString() << QStringLiteral("");
        QTest::newRow("spaces only: no pin") << QStringLiteral("  ") << QStringLiteral("");
        QTest::newRow("64 digits") << digits << digits;
        QTest::newRow("lower case") << digits.toLower() << digits;
        QTest::newRow("with colons") << colons << digits;
        QTest::newRow("with colons, lower case") << colons.toLower() << digits;
        QTest::newRow("spaces around")
            << QStringLiteral(" ") + colons + QStringLiteral("\t") << digits;
        // The label up to the equals sign is dropped, so a line copied whole from the tool's
        // output can be pasted in.
        QTest::newRow("as openssl prints it")
            << QStringLiteral("sha256 Fingerprint=") + colons << digits;
        QTest::newRow("as older openssl prints it")
            << QStringLiteral("SHA256 Fingerprint=") + colons << digits;
        QTest::newRow("63 digits") << digits.left(63) << QString();
        QTest::newRow("65 digits") << digits + QStringLiteral("0") << QString();
        QTest::newRow("not hexadecimal") << digits.left(63) + QStringLiteral("G") << QString();
        // Removing the character at index 2 leaves "06FE:6F:" at the start. All 64 digits are
        // still there, so it is the uneven grouping that is refused.
        QTest::newRow("a colon missing") << QString(colons).remove(2, 1) << QString();
        QTest::newRow("colons doubled")
            << QString(colons).replace(QStringLiteral(":"), QStringLiteral("::")) << QString();
        // 59 characters are 20 pairs with 19 colons, the length of a SHA-1 digest: well formed but
        // too short.
        QTest::newRow("SHA-1 length") << colons.left(59) << QString();
        // Blanks are dropped around the fingerprint only. One in the middle is refused even though
        // 64 digits remain without it.
        QTest::newRow("space inside")
            << digits.left(32) + QStringLiteral(" ") + digits.mid(32) << QString();
    }
    void fingerprint()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const std::optional<QString> normal = normalisedFingerprint(typed);
        // A null expectation stands for a refusal, so this compares whether the text was accepted
        // before the next check looks at the result.
        QCOMPARE(normal.has_value(), !stored.isNull());
        if (normal)
            QCOMPARE(*normal, stored);
    }

    void fingerprintDisplay()
    {
        const QByteArray digest =
            QByteArray::fromHex("06fe6f10915b672ca9d3007047f84f37e8d6f60114596ff03318d0aad4076b02");
        QCOMPARE(fingerprintForDisplay(digest),
                 QStringLiteral("06:FE:6F:10:91:5B:67:2C:A9:D3:00:70:47:F8:4F:37:E8:D6:F6:01:14:"
                                "59:6F:F0:33:18:D0:AA:D4:07:6B:02"));
        // The displayed form is itself a valid input, so a fingerprint shown to the user can be
        // copied back and gives the same 32 bytes.
        QCOMPARE(fingerprintDigest(fingerprintForDisplay(digest)), digest);
        QCOMPARE(fingerprintDigest(QString()), QByteArray());
        // "AB" is valid hexadecimal but makes one byte instead of 32. The result is empty, the
        // same as for no fingerprint, so a caller that must tell the two apart has to look at the
        // text.
        QCOMPARE(fingerprintDigest(QStringLiteral("AB")), QByteArray());
    }

    // Lines 8 and 9: line 8 is TLS when it says true and off when it says
    // false, in any letter case and with blanks around; empty or missing is
    // off; anything else is kept as unreadable. Line 9 the fingerprint, kept
    // as read when it is none.
    void tlsLines_data()
    {
        QTest::addColumn<SettingsList>("lines");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("unreadable");
        QTest::addColumn<QString>("fingerprint");
        const SettingsList seven{"h", "u", "8275BF", "/up", "true", "abc", "x"};
        const QByteArray pin(64, 'A');
        const QString pinText = QString::fromLatin1(pin);
        QTest::newRow("seven lines") << seven << false << QString() << QString();
        QTest::newRow("true and a pin")
            << seven + SettingsList{"true", pin} << true << QString() << pinText;
        QTest::newRow("true without a pin")
            << seven + SettingsList{"true", ""} << true << QString() << QString();
        QTest::newRow("True") << seven + SettingsList{"True", pin} << true << QString() << pinText;
        QTest::newRow("TRUE") << seven + SettingsList{"TRUE", pin} << true << QString() << pinText;
        QTest::newRow("true and a blank")
            << seven + SettingsList{"true ", pin} << true << QString() << pinText;
        QTest::newRow("tab and blanks around TRUE")
            << seven + SettingsList{"\t TRUE  ", pin} << true << QString() << pinText;
        QTest::newRow("FALSE and a blank")
            << seven + SettingsList{"FALSE ", pin} << false << QString() << pinText;
        QTest::newRow("empty eighth line")
            << seven + SettingsList{"", ""} << false << QString() << QString();
        QTest::newRow("blanks only")
            << seven + SettingsList{"  "} << false << QString() << QString();
        QTest::newRow("yes") << seven + SettingsList{"yes", pin} << false << QStringLiteral("yes")
                             << pinText;
        QTest::newRow("1, blanks around kept out")
            << seven + SettingsList{" 1 "} << false << QStringLiteral("1") << QString();
        QTest::newRow("truth") << seven + SettingsList{"truth"} << false << QStringLiteral("truth")
                               << QString();
        QTest::newRow("Cyrillic да")
            << seven + SettingsList{"\xe4\xe0"} << false << QStringLiteral("да") << QString();
        QTest::newRow("eighth line only")
            << seven + SettingsList{"true"} << true << QString() << QString();
        QTest::newRow("hand-edited pin in lower case with colons")
            << seven + SettingsList{"true", QByteArray("aa:").repeated(31) + "aa"} << true
            << QString() << pinText;
        QTest::newRow("a pin that is none is kept as read")
            << seven + SettingsList{"true", "not a fingerprint"} << true << QString()
            << QStringLiteral("not a fingerprint");
    }
    void tlsLines()
    {
        QFETCH(SettingsList, lines);
        QFETCH(bool, tls);
        QFETCH(QString, unreadable);
        QFETCH(QString, fingerprint);
        const SettingsValues v = settingsFromList(lines);
        QCOMPARE(v.tls, tls);
        QCOMPARE(v.unreadableTls, unreadable);
        QCOMPARE(v.fingerprint, fingerprint);
        QCOMPARE(v.host, QStringLiteral("h")); // the first seven lines read as ever
        QCOMPARE(v.section, QStringLiteral("x"));
        QVERIFY(v.passive);
    }

    // The upload may start only with settings that were read whole: never in
    // clear text for a TLS setting that could not be read, never without the
    // pin for one that is no fingerprint.
    void unsafeConnection_data()
    {
        QTest::addColumn<QByteArray>("tlsLine");
        QTest::addColumn<QByteArray>("pinLine");
        QTest::addColumn<QString>("refusal");
        const QByteArray pin(64, 'A');
        const QString unreadable =
            QStringLiteral("Настройката „Защитена връзка (TLS)“ има стойност „yes“, която не е "
                           "нито true, нито false.\r\nИзберете в настройките дали връзката да е "
                           "защитена и ги запазете отново.");
        QTest::newRow("TRUE and a pin") << QByteArray("TRUE") << pin << QString();
        QTest::newRow("false and a pin that is none")
            << QByteArray("false") << QByteArray("AB") << QString();
        QTest::newRow("yes") << QByteArray("yes") << pin << unreadable;
        QTest::newRow("yes, blanks around") << QByteArray(" yes ") << QByteArray() << unreadable;
        QTest::newRow("true and a pin that is none")
            << QByteArray("true") << QByteArray("AB:CD") << PinThatIsNone;
        QTest::newRow("True and 63 digits")
            << QByteArray("True ") << QByteArray(63, 'A') << PinThatIsNone;
    }
    void unsafeConnection()
    {
        QFETCH(QByteArray, tlsLine);
        QFETCH(QByteArray, pinLine);
        QFETCH(QString, refusal);
        const SettingsList lines{"h", "u", "8275BF", "/up", "true", "abc", "x", tlsLine, pinLine};
        const SettingsValues v = settingsFromList(lines);
        QCOMPARE(unsafeConnectionSetting(v).value_or(QString()), refusal);
        // Stored again without a choice made, the unreadable setting is refused too.
        QString error;
        const std::optional<SettingsList> stored = settingsToList(v, &error);
        if (!v.unreadableTls.isEmpty()) {
            QVERIFY(!stored);
            QCOMPARE(error, refusal);
        }
    }

    // Nothing changes for a unit that never turns TLS on: seven lines, as
    // before. Otherwise nine, the fingerprint as stored.
    void tlsLinesStored_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<SettingsList>("tail"); // the lines after the seventh
        const QString digits(64, QLatin1Char('b'));
        // Seven lines are written only when TLS is off and there is no pin; either one alone
        // brings in both extra lines.
        QTest::newRow("off, no pin") << false << QString() << SettingsList{};
        // The ninth line is written even when empty, so the two lines after the seventh appear
        // together or not at all.
        QTest::newRow("on, no pin") << true << QString() << SettingsList{"true", ""};
        QTest::newRow("on, pin typed with colons")
            << true << QStringLiteral("bb:").repeated(31) + QStringLiteral("bb")
            << SettingsList{"true", QByteArray(64, 'B')};
        // The pin needs the ninth line, so the eighth is written too and says "false" instead of
        // being left empty. The digits are raised to upper case on the way.
        QTest::newRow("off, pin kept")
            << false << digits << SettingsList{"false", QByteArray(64, 'B')};
    }
    void tlsLinesStored()
    {
        QFETCH(bool, tls);
        QFETCH(QString, fingerprint);
        QFETCH(SettingsList, tail);
        SettingsValues v = sampleValues();
        v.tls = tls;
        v.fingerprint = fingerprint;
        const std::optional<SettingsList> lines = settingsToList(v, nullptr);
        QVERIFY(lines);
        QCOMPARE(lines->mid(SettingsLineCount), tail);
        // The first seven lines equal those stored without TLS, so a reader that knows only seven
        // lines finds the same settings in them.
        QCOMPARE(lines->mid(0, SettingsLineCount), *settingsToList(sampleValues(), nullptr));
        const SettingsValues back = settingsFromList(*lines);
        QCOMPARE(back.tls, tls);
        // What comes back is the stored form, not the typed one, so the typed text is normalised
        // before the comparison.
        QCOMPARE(back.fingerprint, normalisedFingerprint(fingerprint).value());
    }

    // Lines 10 and 11: the repair term and the shift's length in hours. A file
    // of an older program (seven or nine lines) reads as 24 and 12; so does a
    // line that is no whole number from 1 to a year's hours.
    void shiftLinesRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("term");
        QTest::addColumn<int>("shift");
        QTest::newRow("seven lines of an older program") << SevenLines << 24 << 12;
        QTest::newRow("nine lines of an older program") << SevenLines + "false\r\n\r\n" << 24 << 12;
        QTest::newRow("ten lines") << SevenLines + "false\r\n\r\n36\r\n" << 36 << 12;
        QTest::newRow("eleven lines") << SevenLines + "false\r\n\r\n48\r\n8\r\n" << 48 << 8;
        QTest::newRow("blanks around, no last break")
            << SevenLines + "false\r\n\r\n 72 \r\n\t6" << 72 << 6;
        QTest::newRow("empty lines") << SevenLines + "false\r\n\r\n\r\n\r\n" << 24 << 12;
        QTest::newRow("zero and a word") << SevenLines + "false\r\n\r\n0\r\n\xe4\xe2\xe0\r\n"
                                         << 24 << 12;
        QTest::newRow("negative and a fraction") << SevenLines + "false\r\n\r\n-5\r\n1.5\r\n"
                                                 << 24 << 12;
        QTest::newRow("a year's hours and one more") << SevenLines + "false\r\n\r\n8760\r\n8761\r\n"
                                                     << 8760 << 12;
        QTest::newRow("a line after the eleventh is ignored")
            << SevenLines + "false\r\n\r\n30\r\n10\r\nmore\r\n"
            << 30 << 10;
    }
    void shiftLinesRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, term);
        QFETCH(int, shift);
        TestDir dir;
        QVERIFY(writeAllBytes(settingsFileName(), file));
        const SettingsLoad load = loadStoredSettings(settingsFileName());
        QCOMPARE(load.source, SettingsLoad::Source::File);
        const SettingsValues v = settingsFromList(load.lines);
        QCOMPARE(v.repairTermHours, term);
        QCOMPARE(v.shiftHours, shift);
        QCOMPARE(v.host, QStringLiteral("host")); // the older lines read as ever
        QVERIFY(v.passive);
    }

    // The default term and shift keep the file as an older program writes
    // it; any other value writes all eleven lines, the protected connection's
    // two as they are.
    void shiftLinesStored_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<int>("shift");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<SettingsList>("tail"); // the lines after the seventh
        QTest::newRow("defaults") << 24 << 12 << false << SettingsList{};
        QTest::newRow("defaults with TLS") << 24 << 12 << true << SettingsList{"true", ""};
        QTest::newRow("a term of 48 hours")
            << 48 << 12 << false << SettingsList{"false", "", "48", "12"};
        QTest::newRow("a shift of 8 hours, TLS on")
            << 24 << 8 << true << SettingsList{"true", "", "24", "8"};
    }
    void shiftLinesStored()
    {
        QFETCH(int, term);
        QFETCH(int, shift);
        QFETCH(bool, tls);
        QFETCH(SettingsList, tail);
        SettingsValues v = sampleValues();
        v.repairTermHours = term;
        v.shiftHours = shift;
        v.tls = tls;
        const std::optional<SettingsList> lines = settingsToList(v, nullptr);
        QVERIFY(lines);
        QCOMPARE(lines->mid(SettingsLineCount), tail);
        const SettingsValues back = settingsFromList(*lines);
        QCOMPARE(back, v);
    }

    void shiftHoursOutOfRangeAreRefused_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<int>("shift");
        QTest::newRow("no term") << 0 << 12;
        QTest::newRow("no shift") << 24 << 0;
        QTest::newRow("more than a year") << 8761 << 12;
    }
    void shiftHoursOutOfRangeAreRefused()
    {
        QFETCH(int, term);
        QFETCH(int, shift);
        SettingsValues v = sampleValues();
        v.repairTermHours = term;
        v.shiftHours = shift;
        QString error;
        QVERIFY(!settingsToList(v, &error));
        QCOMPARE(error, QStringLiteral("Срокът за отстраняване и дължината на смяната са цели "
                                       "часове от 1 до 8760."));
    }

    void malformedFingerprintIsRefused()
    {
        SettingsValues v = sampleValues();
        v.tls = true;
        // Two proper pairs, 2 bytes instead of 32. Storing refuses this, though settingsFromList
        // would keep the same text when reading it.
        v.fingerprint = QStringLiteral("AB:CD");
        QString error;
        QVERIFY(!settingsToList(v, &error));
        QCOMPARE(error, QStringLiteral("Полето „Отпечатък SHA-256“ трябва да съдържа отпечатъка "
                                       "SHA-256 на сертификата на сървъра: 64 шестнадесетични "
                                       "цифри (0–9, A–F), с двоеточия или без тях, или да е "
                                       "празно."));
    }

    void fileBytes()
    {
        TestDir dir;
        const SettingsList lines{"h", "", "8275BF", "/", "false", "", "\xce"};
        const Outcome written = writeSettingsFile(settingsFileName(), lines);
        QVERIFY2(written.ok(), qPrintable(written.message));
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
        QVERIFY(writeSettingsFile(settingsFileName(), {"new"}).ok());
        QCOMPARE(readAllBytes(settingsFileName()), QByteArray("new\r\n"));
        QVERIFY(hasOwnerOnlyRights(settingsFileName()));
    }

    void fileThatCannotBeWritten()
    {
        TestDir dir;
        QVERIFY(QDir().mkdir(settingsFileName()));
        const Outcome written = writeSettingsFile(settingsFileName(), {"x"});
        QVERIFY(!written.ok());
        QVERIFY2(written.message.contains(QStringLiteral("„Quendar.ini“")),
                 qPrintable(written.message));
        QVERIFY(QFileInfo(settingsFileName()).isDir());
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"

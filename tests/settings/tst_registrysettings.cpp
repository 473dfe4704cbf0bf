// The registry copy of the settings and the cleanup switch that deletes it.
#include "settings/RegistrySettings.h"
#include "support/TestConfig.h"

#include <QSettings>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Stores, reads and deletes the registry copy, partly by round trips and partly by planting raw
// INI text where the stored form itself matters. The tests share one copy at
// registrySettingsLocation(), so it is removed before and after each of them, and the run first
// makes sure that this place belongs to the test configuration. A read appends to the caller's
// list and reports Read, Missing or Failed. The seven lines given here are the usual starting
// point; the last holds Windows-1251 bytes, not UTF-8.
SettingsList sevenLines()
{
    return {"ftp.example.net", "unit7", "8275BF", "/upload", "true", "abc", "\xce\xf2\xe4\xe5\xeb"};
}

// Every byte a settings line can hold (all but CR and LF), in one line.
QByteArray everyByte()
{
    QByteArray bytes;
    // The counter is an int because an 8-bit one could not reach 256 and the loop would not end.
    // With CR and LF left out, 254 bytes remain, NUL among them.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes.append(static_cast<char>(b));
    return bytes;
}

} // namespace

class TestRegistrySettings final : public QObject {
    Q_OBJECT
private slots:
    // When this fails, Qt Test runs none of the test methods, so no copy outside the test
    // configuration is overwritten or deleted.
    void initTestCase() { QVERIFY(registryCopyIsUnderTestConfig()); }
    void init() { removeRegistryCopy(); }
    void cleanup() { removeRegistryCopy(); }

    // The copy of a test is its own, never the user's: named after the test
    // program, whoever started it.
    void copyIsTheTestsOwn()
    {
        QCOMPARE(registryCopyName(), QStringLiteral("Kestravon-Test-tst_registrysettings"));
        QVERIFY(WriteRegistrySettings(sevenLines()));
        const QString location = registrySettingsLocation();
        QVERIFY2(location.contains(QLatin1String("Kestravon-Test-tst_registrysettings")),
                 qPrintable(location));
#ifdef Q_OS_WIN
        QVERIFY(!location.endsWith(QLatin1String("\\Software\\Kestravon"), Qt::CaseInsensitive));
#else
        QVERIFY(!location.endsWith(QLatin1String("/Kestravon.conf")));
#endif
    }

    void testNameMustBePlain_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("used");
        QTest::newRow("plain") << QByteArray("Kestravon-Test-x") << "Kestravon-Test-x";
        QTest::newRow("empty") << QByteArray() << "Kestravon";
        QTest::newRow("a slash") << QByteArray("../Kestravon") << "Kestravon";
        QTest::newRow("a backslash") << QByteArray("Software\\Kestravon") << "Kestravon";
    }
    void testNameMustBePlain()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, used);
        const QByteArray own = qgetenv(TestRegistryNameVariable);
        qputenv(TestRegistryNameVariable, name);
        const QString chosen = registryCopyName();
        qputenv(TestRegistryNameVariable, own);
        QCOMPARE(chosen, used);
    }

    void writesAndReadsSevenValues()
    {
        QVERIFY(WriteRegistrySettings(sevenLines()));
        // The list starts with an entry to show that a read adds its lines after what is already
        // there.
        SettingsList read{"already there"};
        QCOMPARE(ReadRegistrySettings(read), RegistryRead::Read);
        QCOMPARE(read, SettingsList{"already there"} + sevenLines());
    }

    void valuesKeepEveryByte_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("every byte") << everyByte();
        QTest::newRow("commas, quotes, equals, spaces") << QByteArray(" a, \"b\"; c = d\\ ");
        // QSettings writes its own byte arrays in this notation, so the text must be stored in a
        // way that brings it back whole and not as "x".
        QTest::newRow("looks like a byte array") << QByteArray("@ByteArray(x)");
        QTest::newRow("empty") << QByteArray();
    }
    void valuesKeepEveryByte()
    {
        QFETCH(QByteArray, line);
        SettingsList lines = sevenLines();
        // The sixth of seven values is replaced; one that was split or dropped would also disturb
        // the seventh.
        lines[5] = line;
        QVERIFY(WriteRegistrySettings(lines));
        SettingsList read;
        QCOMPARE(ReadRegistrySettings(read), RegistryRead::Read);
        QCOMPARE(read, lines);
    }

    // Values "7" and "8" follow only when the settings have the lines of the
    // protected connection; a store of seven lines removes them again.
    void tlsValues()
    {
        const SettingsList nine = sevenLines() + SettingsList{"true", QByteArray(64, 'C')};
        QVERIFY(WriteRegistrySettings(nine));
        SettingsList read;
        QCOMPARE(ReadRegistrySettings(read), RegistryRead::Read);
        QCOMPARE(read, nine);
        // This store goes over the copy with nine values. If "7" and "8" stayed behind, the next
        // read would return nine lines.
        QVERIFY(WriteRegistrySettings(sevenLines()));
        read.clear();
        QCOMPARE(ReadRegistrySettings(read), RegistryRead::Read);
        QCOMPARE(read, sevenLines());
        // Value "8" is present without "7". The read must still give nine lines, with an empty one
        // at index 7, so that the fingerprint keeps its place.
        QVERIFY(writeRegistryCopyText("[General]\n0=host\n8=AB\n"));
        read.clear();
        QCOMPARE(ReadRegistrySettings(read), RegistryRead::Read);
        QCOMPARE(read, (SettingsList{"host", "", "", "", "", "", "", "", "AB"}));
    }

    // Values "9" and "10", the repair term and the shift's length, follow the
    // protected connection's; a store of fewer lines removes them again.
    void shiftValues()
    {
        const SettingsList eleven = sevenLines() + SettingsList{"false", "", "36", "8"};
        QVERIFY(WriteRegistrySettings(eleven));
        SettingsList read;
        QCOMPARE(ReadRegistrySettings(read), RegistryRead::Read);
        QCOMPARE(read, eleven);
        QVERIFY(WriteRegistrySettings(sevenLines()));
        read.clear();
        QCOMPARE(ReadRegistrySettings(read), RegistryRead::Read);
        QCOMPARE(read, sevenLines());
        QVERIFY(writeRegistryCopyText("[General]\n0=host\n9=48\n"));
        read.clear();
        QCOMPARE(ReadRegistrySettings(read), RegistryRead::Read);
        QCOMPARE(read, (SettingsList{"host", "", "", "", "", "", "", "", "", "48"}));
    }

    void missingValuesReadEmpty()
    {
        QVERIFY(writeRegistryCopyText("[General]\n0=host\n4=true\n"));
        SettingsList read;
        QCOMPARE(ReadRegistrySettings(read), RegistryRead::Read);
        QCOMPARE(read, (SettingsList{"host", "", "", "", "true", "", ""}));
    }

#ifndef Q_OS_WIN
    // (On Windows the key is the user's own by the registry's access list.)
    void copyIsReadableByItsOwnerOnly()
    {
        QVERIFY(WriteRegistrySettings(sevenLines()));
        QVERIFY(hasOwnerOnlyRights(registrySettingsLocation()));
        // A copy left readable by others by an earlier version is closed again.
        QVERIFY(QFile::setPermissions(registrySettingsLocation(),
                                      QFile::permissions(registrySettingsLocation()) |
                                          QFileDevice::ReadOther | QFileDevice::ReadGroup));
        QVERIFY(WriteRegistrySettings(sevenLines()));
        QVERIFY(hasOwnerOnlyRights(registrySettingsLocation()));
    }
#endif

    void deleteRemovesTheCopy()
    {
        QVERIFY(WriteRegistrySettings(sevenLines()));
        QVERIFY(registryCopyExists());
        DeleteRegistrySettings();
        QVERIFY(!registryCopyExists());
        SettingsList read;
        QCOMPARE(ReadRegistrySettings(read), RegistryRead::Missing);
        QVERIFY(read.isEmpty());
        DeleteRegistrySettings(); // nothing left to delete: nothing happens
        QVERIFY(!registryCopyExists());
    }

    void noCopyReadsMissing()
    {
        SettingsList read;
        QCOMPARE(ReadRegistrySettings(read), RegistryRead::Missing);
        // A copy that exists but holds no values counts as Missing, the same as no copy at all.
        QVERIFY(writeRegistryCopyText(QByteArray()));
        QCOMPARE(ReadRegistrySettings(read), RegistryRead::Missing);
        QVERIFY(read.isEmpty());
    }

    void unusableCopyFails_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("named");
        // QSettings takes an unquoted comma as a list separator, so value "3" arrives as two
        // strings. Value "0" before it is good, which shows that one bad value fails the whole
        // read.
        QTest::newRow("a list") << QByteArray("[General]\n0=a\n3=x, y\n") << QStringLiteral("„3“");
        QTest::newRow("a byte array")
            << QByteArray("[General]\n5=@ByteArray(x)\n") << QStringLiteral("„5“");
        // The three bytes are the UTF-8 form of one Chinese character, which has no Windows-1251
        // byte.
        QTest::newRow("beyond Windows-1251")
            << QByteArray("[General]\n6=\xe4\xb8\xad\n") << QStringLiteral("„6“");
    }
    void unusableCopyFails()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, named);
        QVERIFY(writeRegistryCopyText(text));
        SettingsList read{"kept"};
        QString error;
        QCOMPARE(ReadRegistrySettings(read, &error), RegistryRead::Failed);
        // After a failed read the caller's list is unchanged, without the good values that came
        // before the bad one.
        QCOMPARE(read, SettingsList{"kept"});
        QVERIFY2(error.contains(named) && error.contains(registrySettingsLocation()),
                 qPrintable(error));
    }

    void locationIsWhereQSettingsKeepsTheCopy()
    {
        const QSettings copy = registryCopySettings();
        QCOMPARE(registrySettingsLocation(), copy.fileName());
    }

#ifdef Q_OS_UNIX
    void namedPipeInPlaceOfTheCopy()
    {
        // Read, written or deleted, the copy is never opened: a named pipe
        // would block the program for good.
        QVERIFY(QDir().mkpath(QFileInfo(registrySettingsLocation()).absolutePath()));
        QCOMPARE(mkfifo(QFile::encodeName(registrySettingsLocation()).constData(), 0600), 0);
        SettingsList read;
        QString error;
        QCOMPARE(ReadRegistrySettings(read, &error), RegistryRead::Failed);
        QCOMPARE(error, QStringLiteral("Копието на настройките „%1“ не може да бъде прочетено: "
                                       "не е обикновен файл")
                            .arg(registrySettingsLocation()));
        QVERIFY(!WriteRegistrySettings(sevenLines()));
        DeleteRegistrySettings();
        QVERIFY(registryCopyExists());
    }

    // QSettings reads the copy whole: one far larger than a few settings
    // (a sparse file of 64 GB) is neither read nor written.
    void hugeCopyIsLeftAlone()
    {
        QVERIFY(QDir().mkpath(QFileInfo(registrySettingsLocation()).absolutePath()));
        {
            QFile file(registrySettingsLocation());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(64) << 30));
        }
        SettingsList read;
        QString error;
        QCOMPARE(ReadRegistrySettings(read, &error), RegistryRead::Failed);
        QCOMPARE(error, QStringLiteral("Копието на настройките „%1“ не може да бъде прочетено: "
                                       "то е 65536 МБ, а копието на настройките може да бъде до "
                                       "65536 байта")
                            .arg(registrySettingsLocation()));
        QVERIFY(!WriteRegistrySettings(sevenLines()));
        QCOMPARE(QFileInfo(registrySettingsLocation()).size(), qint64(64) << 30);
    }

    // A file copy only: a registry key has no folder in its way.
    void copyInTheWayOfADirectory()
    {
        QVERIFY(QDir().mkpath(registrySettingsLocation()));
        QVERIFY(!WriteRegistrySettings(sevenLines()));
        SettingsList read;
        QString error;
        QCOMPARE(ReadRegistrySettings(read, &error), RegistryRead::Failed);
        QVERIFY2(error.contains(registrySettingsLocation()), qPrintable(error));
        DeleteRegistrySettings(); // leaves a directory alone
        QVERIFY(QFileInfo(registrySettingsLocation()).isDir());
    }
#endif
};

QTEST_GUILESS_MAIN(TestRegistrySettings)
#include "tst_registrysettings.moc"

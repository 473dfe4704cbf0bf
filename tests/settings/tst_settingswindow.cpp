// The settings panel on the window: the load at creation, "Запази", "Затвори",
// the password prompt and the suffix in force.
#include "TestPassword.h"
#include "common/Clock.h"
#include "gui/PasswordQuery.h"
#include "gui/QtDialogs.h"
#include "gui/TForm1.h"
#include "settings/SettingsFile.h"
#include "support/FrontDoor.h"
#include "support/ScriptedDialogs.h"
#include "support/ServerSettings.h"
#include "support/TestConfig.h"
#include "support/TestDir.h"
#include "support/WindowWidgets.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

namespace {

// Expected as the one warning at creation when there is neither a settings file nor a registry
// copy. It is compared whole, so the line break between the two sentences counts too.
const QString NotSetUp =
    QStringLiteral("Програмата не е настроена за работа.\r\nМоля извършете нужните настройки.");
// Expected when Quendar.ini was written but the registry copy could not be. A failure of the file
// itself gives another message, which names the file.
const QString StoreFailed = QStringLiteral("Грешка при записването на настройките.");

// "Ab1" scrambled; the section is "Отдел" in Windows-1251.
const QByteArray SettingsFile =
    "ftp.example.net\r\nunit7\r\n8275BF\r\n/upload\r\ntrue\r\nabc\r\n\xce\xf2\xe4\xe5\xeb\r\n";
// INI text with the keys "0" to "6" in the order of the file's lines. Apart from the scrambled
// password each value differs from SettingsFile, so the controls show which of the two sources was
// read. The section here is UTF-8, while the file holds Windows-1251.
const QByteArray RegistryCopy =
    "[General]\n0=reg-host\n1=reg-user\n2=8275BF\n3=/reg\n4=false\n5=r\n6=\xd0\x9e\n";
// One record of a year file, without its line end: eight separators make nine fields, the last six
// empty. Tests append "\r\n" and write it once or twice, so the number of records tells which file
// was opened.
const QByteArray Fault = "10.03.2026^09:15^Няма сигнал^^^^^^";
// What registryValues() must return after SettingsFile's settings are stored, in ascending key
// order. The password stays scrambled here too, and the section is readable text again.
const QStringList RegistryValues{
    "0=ftp.example.net", "1=unit7", "2=8275BF", "3=/upload", "4=true", "5=abc", "6=Отдел"};

// A certificate's SHA-256 as openssl prints it, and as the settings keep it.
const QString PrintedPin = QStringLiteral("06:FE:6F:10:91:5B:67:2C:A9:D3:00:70:47:F8:4F:37:E8:D6:"
                                          "F6:01:14:59:6F:F0:33:18:D0:AA:D4:07:6B:02");
// The same 32 bytes as PrintedPin: its 95 characters less 31 colons leave 64 digits, in upper
// case.
const QByteArray StoredPin = "06FE6F10915B672CA9D3007047F84F37E8D6F60114596FF03318D0AAD4076B02";
const QString PinRefused = QStringLiteral(
    "Полето „Отпечатък SHA-256“ трябва да съдържа отпечатъка SHA-256 на сертификата на сървъра: "
    "64 шестнадесетични цифри (0–9, A–F), с двоеточия или без тях, или да е празно.");

QStringList registryValues()
{
    const QSettings copy = registryCopySettings();
    QStringList values;
    for (const QString& key : copy.allKeys())
        values.append(key + QLatin1Char('=') + copy.value(key).toString());
    return values;
}

// Enters the settings that SettingsFile holds, so a save with nothing else changed must produce
// exactly those bytes. The directory is the exception: it is given without its slash, so "/upload"
// in the entry afterwards means the save went through and "upload" means it was refused.
void fillPanel(const WindowWidgets& form)
{
    form.EftpHost->setText(QStringLiteral("ftp.example.net"));
    form.EftpUser->setText(QStringLiteral("unit7"));
    form.EftpPass->setText(QStringLiteral("Ab1"));
    form.EftpDir->setText(QStringLiteral("upload"));
    form.ChBftpPassMode->setChecked(true);
    form.EfileSuffix->setText(QStringLiteral("abc"));
    form.Esection->setText(QStringLiteral("Отдел"));
}

QString controls(const WindowWidgets& form)
{
    return QStringList{form.EftpHost->text(),
                       form.EftpUser->text(),
                       form.EftpPass->text(),
                       form.EftpDir->text(),
                       form.ChBftpPassMode->isChecked() ? QStringLiteral("ticked") : QString(),
                       form.EfileSuffix->text(),
                       form.Esection->text(),
                       form.ChBftpTls->checkState() == Qt::PartiallyChecked ? QStringLiteral("TLS?")
                       : form.ChBftpTls->isChecked()                        ? QStringLiteral("TLS")
                                                                            : QString(),
                       form.EftpFingerprint->text()}
        .join(QLatin1Char('|'));
}

// Shows the window and opens the settings panel as a user does: a click on
// the picture, then the password.
void openPanel(const WindowWidgets& form, ScriptedDialogs& dialogs)
{
    // The window has to be visible before the click, and the password has to be queued before it
    // too, because the prompt is answered while the click is being handled.
    form.window.show();
    dialogs.passwords.enqueue(QString::fromUtf8(TestSettingsPassword));
    frontdoor::click(frontdoor::child(form.window, QStringLiteral("ImageSet")));
    QVERIFY(frontdoor::child(form.window, QStringLiteral("PanelSetings"))->isVisible());
    // Drops the password prompt and whatever creation and showing reported, such as the warning
    // about missing settings. Tests can then count just the calls that follow the opening.
    dialogs.clear();
}

// Finds the widget by its object name, so it serves for the picture "ImageSet" as well as for the
// push buttons.
void clickButton(const WindowWidgets& form, const char* name)
{
    frontdoor::click(frontdoor::child(form.window, QString::fromLatin1(name)));
}

// Opens the panel, fills it with the settings of SettingsFile and stores
// them with "Запази".
void storeFilledPanel(const WindowWidgets& form, ScriptedDialogs& dialogs)
{
    openPanel(form, dialogs);
    fillPanel(form);
    clickButton(form, "BsetSave");
}

// Clicks into an entry, empties it with the keyboard and types the text.
void retype(QLineEdit* edit, const QString& text)
{
    // The click gives the entry the focus, and Ctrl+A with Backspace removes what was loaded;
    // without that the new text would be added to the old. With an empty text the entry simply
    // ends up empty, which is how a pin is removed.
    frontdoor::click(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    frontdoor::type(edit, text);
}

// Names in the current directory, sorted, with folders and hidden files included. A stray file
// left behind by a refused save would therefore show up in the comparison.
QStringList filesHere()
{
    return QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class TestSettingsWindow final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // init() and cleanup() delete the registry copy, so it must first be certain that this is
        // the test configuration and not the user's own settings. When initTestCase() fails,
        // QtTest runs none of the test functions.
        QVERIFY(registryCopyIsUnderTestConfig());
        // Makes 2026 the current year whenever the tests run, so the year files can have fixed
        // names such as "2026.dat" and "2026abc.dat".
        Clock::setFixedToday(QDate(2026, 3, 10));
    }
    // The registry copy lies outside the TestDir and would carry over to the next test. QtTest
    // calls init() and cleanup() around each data row, and cleanup() also after a failure, so
    // every row starts without a copy.
    void init() { removeRegistryCopy(); }
    void cleanup() { removeRegistryCopy(); }

    void loadAtCreation_data()
    {
        QTest::addColumn<QByteArray>("file");     // null: no settings file
        QTest::addColumn<QByteArray>("registry"); // null: no registry copy
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("settings file of seven lines: TLS off")
            << SettingsFile << QByteArray()
            << "ftp.example.net|unit7|Ab1|/upload|ticked|abc|Отдел||" << QStringList();
        QTest::newRow("nine lines: TLS on, a pin")
            << SettingsFile + "true\r\n" + StoredPin + "\r\n"
            << QByteArray()
            << QStringLiteral("ftp.example.net|unit7|Ab1|/upload|ticked|abc|Отдел|TLS|") +
                   QString::fromLatin1(StoredPin)
            << QStringList();
        QTest::newRow("nine lines typed by hand: TRUE and a blank")
            << SettingsFile + "TRUE \r\n" + StoredPin + "\r\n"
            << QByteArray()
            << QStringLiteral("ftp.example.net|unit7|Ab1|/upload|ticked|abc|Отдел|TLS|") +
                   QString::fromLatin1(StoredPin)
            << QStringList();
        QTest::newRow("nine lines: TLS neither on nor off, half ticked")
            << SettingsFile + "yes\r\n" + StoredPin + "\r\n"
            << QByteArray()
            << QStringLiteral("ftp.example.net|unit7|Ab1|/upload|ticked|abc|Отдел|TLS?|") +
                   QString::fromLatin1(StoredPin)
            << QStringList();
        QTest::newRow("nine lines: a pin that is none shown as read")
            << SettingsFile + "true\r\nAB:CD\r\n"
            << QByteArray() << "ftp.example.net|unit7|Ab1|/upload|ticked|abc|Отдел|TLS|AB:CD"
            << QStringList();
        QTest::newRow("file of three lines") << QByteArray("h\r\nu\r\n8275BF\r\n") << RegistryCopy
                                             << "h|u|Ab1||||||" << QStringList();
        QTest::newRow("registry copy only")
            << QByteArray() << RegistryCopy << "reg-host|reg-user|Ab1|/reg||r|О||" << QStringList();
        QTest::newRow("registry copy with TLS")
            << QByteArray() << RegistryCopy + "7=true\n8=" + StoredPin.toLower() + "\n"
            << QStringLiteral("reg-host|reg-user|Ab1|/reg||r|О|TLS|") +
                   QString::fromLatin1(StoredPin)
            << QStringList();
        QTest::newRow("empty file wins over the registry copy")
            << QByteArray("") << RegistryCopy << "||||||||" << QStringList();
        QTest::newRow("neither") << QByteArray() << QByteArray() << "||||||||"
                                 << QStringList{NotSetUp};
    }
    void loadAtCreation()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, registry);
        QFETCH(QString, shown);
        QFETCH(QStringList, messages);
        TestDir dir;
        if (!file.isNull())
            QVERIFY(writeAllBytes(settingsFileName(), file));
        if (!registry.isNull())
            QVERIFY(writeRegistryCopyText(registry));
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        QCOMPARE(controls(form), shown);
        QCOMPARE(dialogs.messages(), messages);
        if (!messages.isEmpty())
            QCOMPARE(dialogs.calls.first().kind, Dialogs::Kind::Warning);
        QVERIFY(form.PanelSetings->isHidden());
    }

    void unreadableFileAtCreation()
    {
        TestDir dir;
        // A folder under the settings file's name exists but cannot be read as a file. Unlike
        // withdrawn permissions, this also works when the tests run as an administrator.
        QVERIFY(QDir().mkdir(settingsFileName()));
        // A readable copy is provided to prove that it is not used: a file that exists but fails
        // to load leaves the controls empty instead of falling back to the registry.
        QVERIFY(writeRegistryCopyText(RegistryCopy));
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        // Exactly one dialog: the error takes the place of the warning about missing settings and
        // does not come on top of it.
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls.first().kind, Dialogs::Kind::Error);
        QVERIFY2(dialogs.calls.first().text.contains(QStringLiteral("„Quendar.ini“")),
                 qPrintable(dialogs.calls.first().text));
        QCOMPARE(controls(form), QStringLiteral("||||||||"));
        form.window.show(); // the program goes on: the year opens
        QVERIFY(form.Bsave->isEnabled());
    }

    void storeWritesFileAndRegistryCopy()
    {
        TestDir dir;
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        storeFilledPanel(form, dialogs);
        QCOMPARE(dialogs.messages(), QStringList());
        QCOMPARE(readAllBytes(settingsFileName()), SettingsFile);
        QVERIFY(hasOwnerOnlyRights(settingsFileName()));
        QCOMPARE(registryValues(), RegistryValues);
        QVERIFY(hasOwnerOnlyRights(registrySettingsLocation()));
        QCOMPARE(form.EftpDir->text(), QStringLiteral("/upload"));
        QVERIFY(form.PanelSetings->isHidden());

        // The next start reads the same settings back, from the file or else the registry copy.
        ScriptedDialogs again;
        TForm1 nextWindow(again);
        const WindowWidgets next(nextWindow);
        QCOMPARE(controls(next), controls(form));
        QVERIFY(QFile::remove(settingsFileName()));
        TForm1 elsewhereWindow(again);
        const WindowWidgets elsewhere(elsewhereWindow);
        QCOMPARE(controls(elsewhere), controls(form));
        QCOMPARE(again.calls.size(), 0);
    }

    void storeNormalisesDirectory_data() { addRemoteDirectoryRows(); }
    void storeNormalisesDirectory()
    {
        QFETCH(QString, entered);
        QFETCH(QString, stored);
        TestDir dir;
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        openPanel(form, dialogs);
        form.EftpDir->setText(entered);
        clickButton(form, "BsetSave");
        QCOMPARE(form.EftpDir->text(), stored);
        QCOMPARE(readAllBytes(settingsFileName()).split('\n').value(3), stored.toLatin1() + '\r');
    }

    void storeRefused_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("password of 128 characters") << "EftpPass" << QString(128, QLatin1Char('p'))
                                                    << QStringLiteral("Паролата е твърде дълга");
        QTest::newRow("suffix with a separator")
            << "EfileSuffix" << QStringLiteral("../x") << QStringLiteral("Суфиксът на файла");
        QTest::newRow("suffix with a control character")
            << "EfileSuffix" << QStringLiteral("a\tb") << QStringLiteral("Суфиксът на файла");
        // The file is written in Windows-1251, which has no code for this character, so the host
        // could not be read back as entered.
        QTest::newRow("host beyond Windows-1251")
            << "EftpHost" << QStringLiteral("中") << QStringLiteral("Полето „Host“");
    }
    void storeRefused()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, messageStart);
        TestDir dir;
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        openPanel(form, dialogs);
        fillPanel(form);
        // The other entries were filled with valid values just before, so this one text is the
        // only possible cause of the refusal.
        form.window.findChild<QLineEdit*>(edit)->setText(text);
        clickButton(form, "BsetSave");
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls.first().kind, Dialogs::Kind::Plain);
        QVERIFY2(dialogs.calls.first().text.startsWith(messageStart),
                 qPrintable(dialogs.calls.first().text));
        QVERIFY(!form.PanelSetings->isHidden());
        QCOMPARE(form.window.findChild<QLineEdit*>(edit)->text(), text);
        // A save that goes through would have turned this into "/upload". That it did not shows
        // that all entries are checked before any of them is changed.
        QCOMPARE(form.EftpDir->text(), QStringLiteral("upload")); // nothing changed
        QCOMPARE(filesHere(), QStringList());
        QVERIFY(!registryCopyExists());
    }

    // The protected connection set in the panel: a click on its box and the
    // fingerprint typed as openssl prints it or otherwise. It is stored as
    // lines 8 and 9 and values "7" and "8"; left off, the file stays the seven
    // lines it always was.
    void storeTls_data()
    {
        QTest::addColumn<QByteArray>("before"); // lines 8 and 9 of Quendar.ini before
        QTest::addColumn<QString>("typed");     // into the emptied fingerprint entry
        QTest::addColumn<QByteArray>("after");  // lines 8 and 9 as stored
        const QByteArray on = "true\r\n" + StoredPin + "\r\n";
        QTest::newRow("turned on, pin with colons") << QByteArray() << PrintedPin << on;
        QTest::newRow("turned on, pin in lower case without colons")
            << QByteArray() << QString::fromLatin1(StoredPin.toLower()) << on;
        // The pin is optional. Its line is still written, but empty, so the file has nine lines.
        QTest::newRow("turned on, no pin")
            << QByteArray() << QString() << QByteArray("true\r\n\r\n");
        // The reverse way: with TLS off and no pin both lines disappear, and the file is byte for
        // byte SettingsFile again.
        QTest::newRow("turned off again, pin removed") << on << QString() << QByteArray();
    }
    void storeTls()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, typed);
        QFETCH(QByteArray, after);
        TestDir dir;
        QVERIFY(writeAllBytes(settingsFileName(), SettingsFile + before));
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        openPanel(form, dialogs);
        frontdoor::click(form.ChBftpTls);
        QCOMPARE(form.ChBftpTls->isChecked(), before.isEmpty());
        retype(form.EftpFingerprint, typed);
        clickButton(form, "BsetSave");
        QCOMPARE(dialogs.messages(), QStringList());
        QVERIFY(form.PanelSetings->isHidden());
        QCOMPARE(readAllBytes(settingsFileName()), SettingsFile + after);
        QStringList copy = RegistryValues;
        // Splitting "true\r\n06FE...\r\n" at '\r' gives "true", "\n06FE..." and "\n"; piece 1,
        // trimmed, is the pin. Without a pin that piece is just "\n" and the expected entry is
        // "8=". With TLS off and no pin, neither "7" nor "8" is expected.
        if (!after.isEmpty())
            copy += QStringList{"7=true",
                                QStringLiteral("8=") +
                                    QString::fromLatin1(after.split('\r').value(1).trimmed())};
        QCOMPARE(registryValues(), copy);
        // The entry shows the fingerprint as stored, and so does the next start.
        const QString shown = QString::fromLatin1(after.split('\r').value(1).trimmed());
        QCOMPARE(form.EftpFingerprint->text(), shown);
        ScriptedDialogs again;
        TForm1 nextWindow(again);
        const WindowWidgets next(nextWindow);
        QCOMPARE(controls(next), controls(form));
    }

    void storeRefusesAFingerprintThatIsNone_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("typed");
        // One digit short of the 64 required.
        QTest::newRow("63 digits") << true << QString::fromLatin1(StoredPin.chopped(1));
        // The length is right here, 63 digits and a "G", so only the check of the characters can
        // refuse it.
        QTest::newRow("a letter that is no hexadecimal digit")
            << true << QString::fromLatin1(StoredPin.chopped(1)) + QLatin1Char('G');
        // Removing the character at index 2 drops the first colon: "06FE:6F:...". All 64 digits
        // are there, but colons must stand between all pairs or be left out altogether.
        QTest::newRow("a colon missing") << true << QString(PrintedPin).remove(2, 1);
        // The pin is checked even when TLS is off, so a wrong one cannot be stored for later use.
        QTest::newRow("TLS off") << false << QStringLiteral("AB:CD");
    }
    void storeRefusesAFingerprintThatIsNone()
    {
        QFETCH(bool, tick);
        QFETCH(QString, typed);
        TestDir dir;
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        openPanel(form, dialogs);
        if (tick)
            frontdoor::click(form.ChBftpTls);
        retype(form.EftpFingerprint, typed);
        clickButton(form, "BsetSave");
        // The whole list is compared, so the refusal gives one message and nothing else.
        QCOMPARE(dialogs.messages(), QStringList{PinRefused});
        QCOMPARE(dialogs.calls.first().kind, Dialogs::Kind::Plain);
        QVERIFY(form.PanelSetings->isVisible());
        QCOMPARE(form.EftpFingerprint->text(), typed); // kept as typed, to be put right
        QCOMPARE(form.ChBftpTls->isChecked(), tick);
        QCOMPARE(filesHere(), QStringList());
        QVERIFY(!registryCopyExists());
    }

    // A TLS setting read as neither true nor false is not stored again until
    // the user chooses: the first click on the half-ticked box ticks it.
    void unreadableTlsIsChosenBeforeStoring()
    {
        TestDir dir;
        const QByteArray file = SettingsFile + "yes\r\n" + StoredPin + "\r\n";
        QVERIFY(writeAllBytes(settingsFileName(), file));
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        openPanel(form, dialogs);
        // Saved without touching anything: the half-ticked box alone has to stop the save. The
        // message quotes the value "yes" as it was read from the file.
        clickButton(form, "BsetSave");
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral(
                     "Настройката „Защитена връзка (TLS)“ има стойност „yes“, която не е нито "
                     "true, нито false.\r\nИзберете в настройките дали връзката да е защитена и "
                     "ги запазете отново.")});
        QVERIFY(form.PanelSetings->isVisible());
        // The refused save left the file as it was, including the "yes" and the pin.
        QCOMPARE(readAllBytes(settingsFileName()), file);
        QVERIFY(!registryCopyExists());

        // Removes the refusal, so that the check after the second save sees only what that save
        // reports.
        dialogs.clear();
        frontdoor::click(form.ChBftpTls);
        QCOMPARE(form.ChBftpTls->checkState(), Qt::Checked);
        clickButton(form, "BsetSave");
        QCOMPARE(dialogs.messages(), QStringList());
        QCOMPARE(readAllBytes(settingsFileName()), SettingsFile + "true\r\n" + StoredPin + "\r\n");
        // With the third state left on, further clicks would come back to the half-ticked box,
        // which cannot be stored.
        QVERIFY(!form.ChBftpTls->isTristate()); // two states again
    }

    void storeWhenTheFileCannotBeWritten()
    {
        TestDir dir;
        QVERIFY(QDir().mkdir(settingsFileName()));
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        storeFilledPanel(form, dialogs);
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls.first().kind, Dialogs::Kind::Error);
        QVERIFY(dialogs.calls.first().text.contains(QStringLiteral("„Quendar.ini“")));
        QVERIFY(!registryCopyExists());
        QVERIFY(!form.PanelSetings->isHidden());
        QCOMPARE(form.EfileSuffix->text(), QStringLiteral("abc")); // still in force
    }

    void storeWhenTheRegistryCopyCannotBeWritten()
    {
        TestDir dir;
        QVERIFY(QDir().mkpath(registrySettingsLocation()));
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        storeFilledPanel(form, dialogs);
        QCOMPARE(dialogs.messages(), QStringList{StoreFailed});
        QCOMPARE(dialogs.calls.first().kind, Dialogs::Kind::Plain);
        QCOMPARE(readAllBytes(settingsFileName()), SettingsFile);
        QVERIFY(form.PanelSetings->isHidden());
    }

    void closeKeepsEditedValuesInForce()
    {
        TestDir dir;
        QVERIFY(writeAllBytes(settingsFileName(), SettingsFile));
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        openPanel(form, dialogs);
        form.EfileSuffix->setText(QStringLiteral("new"));
        clickButton(form, "BsetCancel");
        QVERIFY(form.PanelSetings->isHidden());
        QCOMPARE(form.EfileSuffix->text(), QStringLiteral("new"));
        // The next open reads the file of the suffix in force.
        QVERIFY(writeAllBytes(QStringLiteral("2026new.dat"), Fault + "\r\n" + Fault + "\r\n"));
        // "2026new.dat" holds two records and no other year file exists, so two records can only
        // come from the edited suffix.
        clickButton(form, "Bopen");
        QCOMPARE(form.records().size(), 2);
        QCOMPARE(readAllBytes(settingsFileName()), SettingsFile); // nothing stored
        ScriptedDialogs again;
        TForm1 nextWindow(again);
        const WindowWidgets next(nextWindow);
        // A new start goes back to the stored suffix, since closing the panel wrote nothing.
        QCOMPARE(next.EfileSuffix->text(), QStringLiteral("abc"));
    }

    void suffixTakesEffectAtOnce()
    {
        TestDir dir;
        // The year files differ in their number of records: one in 2026 without a suffix, two in
        // 2025 with the suffix "x". The counts below therefore show which year and suffix were
        // combined.
        QVERIFY(writeAllBytes(QStringLiteral("2026.dat"), Fault + "\r\n"));
        QVERIFY(writeAllBytes(QStringLiteral("2025x.dat"), Fault + "\r\n" + Fault + "\r\n"));
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        openPanel(form, dialogs);
        QCOMPARE(form.records().size(), 1);
        form.EfileSuffix->setText(QStringLiteral("abc")); // edited, never stored
        clickButton(form, "BsetCancel");
        clickButton(form, "Bsave");
        // Saving goes on with an upload in the background. QTRY_VERIFY keeps the event loop
        // running until the button is enabled again; going on at once would open the panel in the
        // middle of the upload.
        QTRY_VERIFY(form.Bsave->isEnabled()); // the upload that follows has ended
        // The record read from "2026.dat" is written under the new suffix, so a suffix edited
        // after opening decides the name at saving.
        QCOMPARE(readAllBytes(QStringLiteral("2026abc.dat")), Fault + "\r\n");
        openPanel(form, dialogs);
        form.EfileSuffix->setText(QStringLiteral("x"));
        clickButton(form, "BsetCancel");
        auto* year = frontdoor::child(form.window, QStringLiteral("SEyear"));
        // The click near the left edge puts the focus in the year entry, and the Down key then
        // steps from 2026 to 2025. With the suffix "x" this opens "2025x.dat" and its two records.
        frontdoor::click(year, QPoint(10, year->height() / 2));
        QTest::keyClick(frontdoor::windowOf(year), Qt::Key_Down);
        QCOMPARE(form.records().size(), 2);
    }

    void unsafeSuffixFromTheFileIsNeverUsed()
    {
        // "2026" + "/../../evil" + ".dat" would reach the folder above the working one.
        TestDir dir;
        const QString outside = dir.filePath(QStringLiteral("evil.dat"));
        QVERIFY(writeAllBytes(outside, "evil\r\n"));
        // The folder "2026" has to exist for the path to lead anywhere: from "inside", "2026/.."
        // is "inside" again and the second ".." is the TestDir, where evil.dat lies.
        QVERIFY(QDir().mkpath(QStringLiteral("inside/2026")));
        QDir::setCurrent(dir.filePath(QStringLiteral("inside")));
        // Proves that the path really reaches the outer file. Without this the test could pass
        // merely because the name leads nowhere.
        QVERIFY(QFileInfo::exists(QStringLiteral("2026/../../evil.dat")));
        QVERIFY(
            writeAllBytes(settingsFileName(), "h\r\nu\r\n\r\n/\r\nfalse\r\n/../../evil\r\ns\r\n"));
        QVERIFY(writeAllBytes(QStringLiteral("2026.dat"), Fault + "\r\n"));
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        // The suffix is shown as it was read, so the user can see and correct it; it is refused
        // only when a file name is to be made from it.
        QCOMPARE(form.EfileSuffix->text(), QStringLiteral("/../../evil"));
        form.window.show();
        // Creating and showing the window give one message between them, and its text names the
        // path separator as the reason.
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(dialogs.calls.first().kind, Dialogs::Kind::Plain);
        QVERIFY2(dialogs.messages().first().contains(QStringLiteral("разделител на път „/“")),
                 qPrintable(dialogs.messages().first()));
        QVERIFY(form.records().isEmpty()); // nothing was read

        // A safe suffix opens the year; an unsafe one typed afterwards is refused at save.
        openPanel(form, dialogs);
        form.EfileSuffix->setText(QString());
        clickButton(form, "BsetCancel");
        clickButton(form, "Bopen");
        // With the suffix emptied the name is "2026.dat", which holds one record. This also gives
        // the save below something to write.
        QCOMPARE(form.records().size(), 1);
        openPanel(form, dialogs);
        form.EfileSuffix->setText(QStringLiteral("/../../evil"));
        clickButton(form, "BsetCancel");
        clickButton(form, "Bsave");
        // openPanel() cleared the earlier calls, so this message is the refusal of the save.
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(readAllBytes(outside), QByteArray("evil\r\n"));
        // The save created nothing in the working folder either, and the next check looks into
        // "2026", the first folder on the path.
        QCOMPARE(filesHere(), (QStringList{"2026", "2026.dat", "Quendar.ini"}));
        QCOMPARE(QDir(QStringLiteral("2026")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // An optional without a value means the prompt was cancelled, while one holding an empty
    // QString means it was confirmed with nothing typed. Neither opens the panel.
    void prompt_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("opens");
        const QString right = QString::fromUtf8(TestSettingsPassword);
        QString otherCase = right;
        // Swaps the case of the first character only. This needs a password that begins with a
        // letter; otherwise the text would stay the same and the row would offer the right
        // password.
        otherCase[0] = otherCase[0].isUpper() ? otherCase[0].toLower() : otherCase[0].toUpper();
        QTest::newRow("the password") << std::optional<QString>(right) << true;
        QTest::newRow("one letter in the other case") << std::optional<QString>(otherCase) << false;
        QTest::newRow("trailing space") << std::optional<QString>(right + ' ') << false;
        QTest::newRow("leading space") << std::optional<QString>(' ' + right) << false;
        QTest::newRow("cut short") << std::optional<QString>(right.chopped(1)) << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("Cancel, Escape or the close box") << std::optional<QString>() << false;
    }
    void prompt()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, opens);
        TestDir dir;
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        form.window.show();
        // Without a settings file, creation gives a warning. It is dropped here so that the single
        // call counted below is the prompt itself.
        dialogs.clear();
        dialogs.passwords.enqueue(answer);
        clickButton(form, "ImageSet");
        // A wrong password is turned down silently: there is no second call with a message and no
        // second prompt.
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls.first().call, ScriptedDialogs::Call::Password);
        QCOMPARE(dialogs.calls.first().text,
                 QStringLiteral("Парола за настройките|Въведи парола:"));
        QCOMPARE(form.PanelSetings->isVisible(), opens);
    }

    void promptThroughTheRealDialog_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("the password and Enter") << false;
        QTest::newRow("the password, then the close box") << true;
    }
    void promptThroughTheRealDialog()
    {
        QFETCH(bool, closeBox);
        TestDir dir;
        // These are real dialogs, so the warning about missing settings would open a message box
        // that nobody closes. A settings file prevents it.
        QVERIFY(writeAllBytes(settingsFileName(), SettingsFile));
        QtDialogs dialogs(nullptr);
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        form.window.show();
        // Has to be set up before the click: the prompt is modal, so clickButton() does not return
        // until this action has closed it.
        frontdoor::ModalAction<PasswordQueryDialog> user([closeBox](PasswordQueryDialog* prompt) {
            QLineEdit* entry = prompt->entry();
            frontdoor::type(entry, QString::fromUtf8(TestSettingsPassword));
            QCOMPARE(entry->displayText(),
                     QString(QString::fromUtf8(TestSettingsPassword).size(), QLatin1Char('*')));
            // The close box discards the entry even though the right password was typed; only
            // Enter submits it.
            if (closeBox)
                frontdoor::closeByCloseBox(prompt);
            else
                QTest::keyClick(entry, Qt::Key_Return);
        });
        clickButton(form, "ImageSet");
        // In the close box row the panel is expected to stay closed, which would also be so if no
        // prompt had appeared. This check makes sure that one did.
        QVERIFY(user.done());
        QCOMPARE(form.PanelSetings->isVisible(), !closeBox);
    }

    void passwordIsShownAsStars()
    {
        TestDir dir;
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        form.EftpPass->setText(QStringLiteral("Ab1"));
        // displayText() is what the entry draws, whereas text() would still return "Ab1".
        QCOMPARE(form.EftpPass->displayText(), QStringLiteral("***"));
    }

    void panelLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("GBftp") << "GBftp" << QRect(16, 6, 217, 144);
        QTest::newRow("EftpHost") << "EftpHost" << QRect(10, 18, 121, 21);
        QTest::newRow("EftpUser") << "EftpUser" << QRect(10, 42, 121, 21);
        QTest::newRow("EftpPass") << "EftpPass" << QRect(10, 65, 121, 21);
        QTest::newRow("EftpDir") << "EftpDir" << QRect(10, 89, 121, 21);
        QTest::newRow("ChBftpPassMode") << "ChBftpPassMode" << QRect(10, 120, 97, 17);
        QTest::newRow("EfileSuffix") << "EfileSuffix" << QRect(252, 38, 105, 21);
        QTest::newRow("Esection") << "Esection" << QRect(252, 72, 105, 21);
        QTest::newRow("BsetSave") << "BsetSave" << QRect(271, 124, 60, 20);
        QTest::newRow("BsetCancel") << "BsetCancel" << QRect(359, 124, 60, 20);
        // The protected connection's row, below everything else.
        QTest::newRow("ChBftpTls") << "ChBftpTls" << QRect(26, 158, 200, 17);
        QTest::newRow("EftpFingerprint") << "EftpFingerprint" << QRect(140, 180, 279, 21);
    }
    void panelLayout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        TestDir dir;
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        QWidget* widget = form.PanelSetings->findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(form.PanelSetings->geometry(), QRect(192, 200, 449, 242));
    }

    void tabOrder()
    {
        TestDir dir;
        ScriptedDialogs dialogs;
        TForm1 formWindow(dialogs);
        const WindowWidgets form(formWindow);
        // The order is not that of the rows on the panel: the password comes first, and Esection
        // only after both buttons.
        const QList<QWidget*> order{form.EftpPass,  form.EftpUser,       form.EftpHost,
                                    form.EftpDir,   form.ChBftpPassMode, form.EfileSuffix,
                                    form.BsetSave,  form.BsetCancel,     form.Esection,
                                    form.ChBftpTls, form.EftpFingerprint};
        // The next widget that Tab reaches: labels and group boxes take no focus.
        const auto nextByTab = [](QWidget* w) {
            // The focus chain also contains widgets that Tab passes over. The loop takes at least
            // one step, so it never answers with the starting widget at once, and it goes on until
            // the focus policy includes Qt::TabFocus.
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus));
            return w;
        };
        // Eleven widgets give ten neighbouring pairs. Where Tab leads after the last one,
        // EftpFingerprint, is not checked.
        for (int i = 0; i + 1 < order.size(); ++i)
            QCOMPARE(nextByTab(order[i]), order[i + 1]);
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests. The moc output
// has to be included below because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"

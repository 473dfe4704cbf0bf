#include "settings/SettingsStore.h"

#include "common/Cp1251.h"
#include "settings/CertificatePin.h"
#include "settings/FileSuffix.h"
#include "settings/RegistrySettings.h"
#include "settings/Scramble.h"
#include "settings/SettingsFile.h"

namespace {

// A value becomes one line of the settings file in Windows-1251.
std::optional<QByteArray> storableLine(const QString& label, const QString& text, QString* error)
{
    // A line break inside a value would split it in two when the file is read back and move every
    // later setting down by one index.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        *error = QStringLiteral("Полето „%1“ съдържа знак за нов ред, който не може да бъде "
                                "записан в настройките.")
                     .arg(label);
        return std::nullopt;
    }
    if (const std::optional<QChar> c = Cp1251::firstUnstorable(text)) {
        *error = QStringLiteral("Полето „%1“ съдържа знака „%2“, който не може да бъде записан "
                                "в настройките.")
                     .arg(label, QString(*c));
        return std::nullopt;
    }
    return Cp1251::fromText(text);
}

// The password is checked without ever naming its characters.
std::optional<QByteArray> storablePassword(const QString& password, QString* error)
{
    // Windows-1251 takes one byte per character and scrambling doubles that: 127 characters give
    // 254 digits, while 128 would give 256 and pass the limit of 255.
    if (password.size() > MaxStoredPasswordLength) {
        *error = QStringLiteral("Паролата е твърде дълга: може да има най-много %1 знака.")
                     .arg(MaxStoredPasswordLength);
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = Cp1251::fromText(password);
    if (!bytes) {
        *error = QStringLiteral("Паролата съдържа знак, който не може да бъде записан в "
                                "настройките.");
        return std::nullopt;
    }
    // The scrambled form consists of hexadecimal digits only, so it needs no check for line
    // breaks, even if the password contains one.
    return ScrambleText(*bytes);
}

// The TLS line: "true" or "false" in any letter case with blanks around it;
// an empty line is off. nullopt for anything else.
std::optional<bool> tlsSwitch(const QByteArray& line)
{
    const QByteArray word = line.trimmed().toLower();
    if (word.isEmpty() || word == "false")
        return false;
    if (word == "true")
        return true;
    return std::nullopt;
}

// The hours the repair term and the shift's length may be.
bool isSettingHours(int hours)
{
    return hours >= 1 && hours <= MaxSettingHours;
}

// Whole hours, 1 to MaxSettingHours; the default for anything else.
int hoursLine(const QByteArray& line, int fallback)
{
    bool ok = false;
    const int hours = line.trimmed().toInt(&ok);
    return ok && isSettingHours(hours) ? hours : fallback;
}

QString unreadableTlsText(const QString& value)
{
    return QStringLiteral("Настройката „Защитена връзка (TLS)“ има стойност „%1“, която не е нито "
                          "true, нито false.\r\nИзберете в настройките дали връзката да е "
                          "защитена и ги запазете отново.")
        .arg(value);
}

} // namespace

SettingsLoad loadStoredSettings(const QString& fileName)
{
    SettingsLoad load;
    // Only a missing file leads on to the registry copy. A file that exists but cannot be read
    // ends the search as Failed, so that an older copy does not silently take its place.
    switch (readSettingsFile(fileName, load.lines, &load.error)) {
    case ReadOutcome::Read:
        load.source = SettingsLoad::Source::File;
        break;
    case ReadOutcome::Failed:
        load.source = SettingsLoad::Source::Failed;
        return load;
    case ReadOutcome::Missing:
        // The registry values are appended, which works because readSettingsFile has already
        // emptied the list.
        switch (ReadRegistrySettings(load.lines, &load.error)) {
        case RegistryRead::Read:
            load.source = SettingsLoad::Source::Registry;
            break;
        case RegistryRead::Missing:
            load.source = SettingsLoad::Source::None;
            return load;
        case RegistryRead::Failed:
            load.source = SettingsLoad::Source::Failed;
            return load;
        }
        break;
    }
    // Only File and Registry get this far. A list of three lines gains four empty ones; a longer
    // list keeps its extra lines, among them the two for TLS.
    while (load.lines.size() < SettingsLineCount)
        load.lines.append(QByteArray());
    return load;
}

SettingsValues settingsFromList(const SettingsList& lines)
{
    SettingsValues v;
    v.host = Cp1251::toText(lines.value(HostLine));
    v.user = Cp1251::toText(lines.value(UserLine));
    v.password = Cp1251::toText(UnscrambleText(lines.value(PasswordLine)));
    v.directory = Cp1251::toText(lines.value(DirectoryLine));
    v.passive = lines.value(PassiveLine) == "true";
    v.suffix = Cp1251::toText(lines.value(SuffixLine));
    v.section = Cp1251::toText(lines.value(SectionLine));
    const std::optional<bool> tls = tlsSwitch(lines.value(TlsLine));
    v.tls = tls.value_or(false);
    if (!tls)
        v.unreadableTls = Cp1251::toText(lines.value(TlsLine).trimmed());
    const QString pin = Cp1251::toText(lines.value(FingerprintLine));
    v.fingerprint = normalisedFingerprint(pin).value_or(pin);
    v.repairTermHours = hoursLine(lines.value(RepairTermLine), DefaultRepairTermHours);
    v.shiftHours = hoursLine(lines.value(ShiftLengthLine), DefaultShiftHours);
    return v;
}

std::optional<QString> unsafeConnectionSetting(const SettingsValues& values)
{
    // This has to come before the test of the pin: an unreadable setting leaves tls false, so the
    // second test would let it through.
    if (!values.unreadableTls.isEmpty())
        return unreadableTlsText(values.unreadableTls);
    // A pin that is no fingerprint would otherwise read as no pin at all: the
    // server must then be the pinned one or none.
    if (values.tls && !normalisedFingerprint(values.fingerprint))
        return QStringLiteral("Отпечатъкът в полето „Отпечатък SHA-256“ на настройките не е "
                              "отпечатък SHA-256 (64 шестнадесетични цифри). Поправете го в "
                              "настройките или го изтрийте.");
    return std::nullopt;
}

std::optional<SettingsList> settingsToList(const SettingsValues& values, QString* error)
{
    QString ignored;
    QString& why = error ? *error : ignored;
    if (!values.unreadableTls.isEmpty()) {
        why = unreadableTlsText(values.unreadableTls);
        return std::nullopt;
    }
    const std::optional<QByteArray> password = storablePassword(values.password, &why);
    if (!password)
        return std::nullopt;
    if (const std::optional<QString> problem = fileSuffixProblem(values.suffix)) {
        why = unsafeSuffixMessage(*problem);
        return std::nullopt;
    }
    const std::optional<QString> fingerprint = normalisedFingerprint(values.fingerprint);
    if (!fingerprint) {
        why = QStringLiteral("Полето „Отпечатък SHA-256“ трябва да съдържа отпечатъка SHA-256 на "
                             "сертификата на сървъра: 64 шестнадесетични цифри (0–9, A–F), с "
                             "двоеточия или без тях, или да е празно.");
        return std::nullopt;
    }
    struct Field {
        SettingsLine line;
        QString label; // the label beside the field on the panel
        const QString& text;
    };
    const Field fields[] = {
        {HostLine, QStringLiteral("Host"), values.host},
        {UserLine, QStringLiteral("Username"), values.user},
        {DirectoryLine, QStringLiteral("Directory"), values.directory},
        {SuffixLine, QStringLiteral("Файл Суфикс"), values.suffix},
        {SectionLine, QStringLiteral("Отдел"), values.section},
    };
    SettingsList lines(SettingsLineCount);
    lines[PasswordLine] = *password;
    lines[PassiveLine] = values.passive ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    for (const Field& field : fields) {
        const std::optional<QByteArray> line = storableLine(field.label, field.text, &why);
        if (!line)
            return std::nullopt;
        lines[field.line] = *line;
    }
    if (!isSettingHours(values.repairTermHours) || !isSettingHours(values.shiftHours)) {
        why = QStringLiteral("Срокът за отстраняване и дължината на смяната са цели часове от 1 "
                             "до %1.")
                  .arg(MaxSettingHours);
        return std::nullopt;
    }
    const bool shiftLines =
        values.repairTermHours != DefaultRepairTermHours || values.shiftHours != DefaultShiftHours;
    if (values.tls || !fingerprint->isEmpty() || shiftLines) {
        lines.append(values.tls ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
        lines.append(fingerprint->toLatin1());
    }
    if (shiftLines) {
        lines.append(QByteArray::number(values.repairTermHours));
        lines.append(QByteArray::number(values.shiftHours));
    }
    return lines;
}

QString normalisedDirectory(const QString& directory)
{
    // The empty test comes first because front() needs at least one character. "data" becomes
    // "/data", while "/data" stays as it is.
    if (directory.isEmpty() || directory.front() != QLatin1Char('/'))
        return QLatin1Char('/') + directory;
    return directory;
}

QString unsafeSuffixMessage(const QString& problem)
{
    return QStringLiteral("Суфиксът на файла %1.\r\nТой става част от името на файла с данни и не "
                          "може да съдържа „/“, „\\“, „..“, управляващи знаци и знаците "
                          "< > : \" | ? *.")
        .arg(problem);
}

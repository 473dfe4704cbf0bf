// The settings file reader and the password scrambler on arbitrary bytes.
// Properties: reading never fails on any bytes; only the first eleven lines
// (seven, the two of the protected connection, then the two of the shift)
// mean anything; settings that can be stored read back as they were; the
// scrambler's inverse gives back every password of up to 127 characters and
// takes any text without failing.
#include "settings/Scramble.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// One folder for the whole run, removed when the fuzzer ends.
const QTemporaryDir& workFolder()
{
    static const QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    return folder;
}

SettingsList readBack(const QString& path)
{
    SettingsList lines;
    QString error;
    if (readSettingsFile(path, lines, &error) != ReadOutcome::Read)
        std::abort(); // any bytes are a readable settings file
    return lines;
}

SettingsList firstEleven(SettingsList lines)
{
    lines.resize(AllSettingsLineCount);
    return lines;
}

void checkSettingsFile(QByteArrayView bytes)
{
    const QString path = workFolder().filePath(QStringLiteral("Quendar.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes.data(), bytes.size()) != bytes.size())
            std::abort();
    }
    const SettingsList lines = readBack(path);
    if (lines != splitYearFileLines(bytes))
        std::abort();

    // Lines after the eleventh change nothing.
    const SettingsValues values = settingsFromList(lines);
    if (settingsFromList(firstEleven(lines)) != values)
        std::abort();

    // What can be stored reads back as it was. (The file is written as
    // joinYearFileLines gives it; the file itself is left out for speed.)
    if (const std::optional<SettingsList> stored = settingsToList(values, nullptr)) {
        const bool withShift = values.repairTermHours != DefaultRepairTermHours ||
                               values.shiftHours != DefaultShiftHours;
        const bool withTls = withShift || values.tls || !values.fingerprint.isEmpty();
        if (stored->size() != (withShift ? AllSettingsLineCount
                               : withTls ? TlsSettingsLineCount
                                         : SettingsLineCount))
            std::abort();
        const SettingsList again = splitYearFileLines(joinYearFileLines(*stored));
        if (again != *stored || settingsFromList(again) != values)
            std::abort();
    }
}

void checkScrambler(QByteArrayView bytes)
{
    const QByteArrayView password =
        bytes.first(qMin<qsizetype>(bytes.size(), MaxStoredPasswordLength));
    const QByteArray stored = ScrambleText(password);
    if (stored.size() != 2 * password.size() || stored.size() > 255)
        std::abort();
    for (const char c : stored)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            std::abort();
    if (UnscrambleText(stored) != password)
        std::abort();

    // Any stored text unscrambles to half its length, a last odd character ignored.
    if (UnscrambleText(bytes).size() != bytes.size() / 2)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkSettingsFile(bytes);
    checkScrambler(bytes);
    return 0;
}

#include "settings/SettingsFile.h"

#include "common/FileReason.h"
#include "common/RegularFile.h"

#include <QSaveFile>

QString settingsFileName()
{
    return QStringLiteral("Quendar.ini");
}

ReadOutcome readSettingsFile(const QString& path, SettingsList& lines, QString* error)
{
    lines.clear();
    const SmallFileRead read = readSmallRegularFile(path, MaxSettingsFileBytes);
    if (read.outcome == ReadOutcome::Read)
        lines = splitYearFileLines(read.bytes);
    if (read.outcome != ReadOutcome::Failed || !error)
        return read.outcome;
    const QString reason =
        read.tooLarge ? QStringLiteral("той е %1, а файлът с настройките може да бъде "
                                       "до %2")
                            .arg(byteSizeText(read.size), byteSizeText(MaxSettingsFileBytes))
                      : read.reason;
    *error =
        QStringLiteral("Файлът с настройките „%1“ не може да бъде прочетен: %2").arg(path, reason);
    return ReadOutcome::Failed;
}

Outcome writeSettingsFile(const QString& path, const SettingsList& lines)
{
    const auto fail = [&](const QString& reason) {
        return Outcome::failure(QStringLiteral("Файлът с настройките „%1“ не може да бъде "
                                               "записан: %2")
                                    .arg(path, reason));
    };
    if (const std::optional<FileReason> problem = problemBeforeReplacing(path))
        return fail(fileReasonText(*problem));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(fileErrorReason(file.errorString()));
    // Before any byte is written: the new file replaces the old one with these rights.
    const bool ownerOnly = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = joinYearFileLines(lines);
    if (!ownerOnly || file.write(bytes) != bytes.size() || !file.commit())
        return fail(fileErrorReason(file.errorString()));
    return {};
}

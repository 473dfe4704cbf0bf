/*
 * Loads and stores the settings as raw byte lines, split and joined by the helpers that the year
 * files use. A read tells an absent file from one that fails to open or read. A write goes through
 * QSaveFile, so the old file stays in place until the new bytes are complete. Failures come back
 * as text with the path and Qt's reason.
 */
#include "settings/SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString settingsFileName()
{
    return QStringLiteral("Quendar.ini");
}

// On Missing and Failed, lines is left empty; error may be null and is set only on Failed.
ReadOutcome readSettingsFile(const QString& path, SettingsList& lines, QString* error)
{
    lines.clear();
    if (!QFileInfo::exists(path))
        return ReadOutcome::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Файлът с настройките „%1“ не може да бъде отворен: %2")
                         .arg(path, file.errorString());
        return ReadOutcome::Failed;
    }
    const QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own, so without this check a partly read file would
    // pass as complete settings.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Файлът с настройките „%1“ не може да бъде прочетен: %2")
                         .arg(path, file.errorString());
        return ReadOutcome::Failed;
    }
    lines = splitYearFileLines(bytes);
    return ReadOutcome::Read;
}

FileResult writeSettingsFile(const QString& path, const SettingsList& lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, QStringLiteral("Файлът с настройките „%1“ не може да бъде създаден: %2")
                           .arg(path, file.errorString())};
    // Before any byte is written: the new file replaces the old one with these rights.
    const bool ownerOnly = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = joinYearFileLines(lines);
    // The order matters: commit() runs only after the rights are set and every byte is accepted.
    // Otherwise the temporary file is dropped and the old one stays.
    if (!ownerOnly || file.write(bytes) != bytes.size() || !file.commit())
        return {false, QStringLiteral("Файлът с настройките „%1“ не може да бъде записан: %2")
                           .arg(path, file.errorString())};
    return {};
}

/*
 * Loads and replaces the settings file as a list of raw byte lines, using the line splitting and
 * joining of the year file. Each direction checks the path before opening it and turns a failure
 * into a message with the path and the reason.
 */
#include "settings/SettingsFile.h"

#include "common/FileReason.h"

#include <QFile>
#include <QSaveFile>

QString settingsFileName()
{
    return QStringLiteral("Quendar.ini");
}

ReadOutcome readSettingsFile(const QString& path, SettingsList& lines, QString* error)
{
    // Cleared first, so a missing or unreadable file cannot leave the caller's earlier lines in
    // place.
    lines.clear();
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Файлът с настройките „%1“ не може да бъде прочетен: %2")
                         .arg(path, reason);
        return ReadOutcome::Failed;
    };
    if (const std::optional<FileReason> problem = problemBeforeReading(path)) {
        // Missing is kept apart from Failed and sets no error, which lets the caller turn to
        // another source.
        if (*problem == FileReason::Missing)
            return ReadOutcome::Missing;
        return fail(fileReasonText(*problem));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(fileErrorReason(file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading breaks off; without this test a partly read
    // file would pass as a shorter settings list.
    if (file.error() != QFileDevice::NoError)
        return fail(fileErrorReason(file.errorString()));
    lines = splitYearFileLines(bytes);
    return ReadOutcome::Read;
}

FileResult writeSettingsFile(const QString& path, const SettingsList& lines)
{
    const auto fail = [&](const QString& reason) {
        return FileResult{false, QStringLiteral("Файлът с настройките „%1“ не може да бъде "
                                                "записан: %2")
                                     .arg(path, reason)};
    };
    if (const std::optional<FileReason> problem = problemBeforeReplacing(path))
        return fail(fileReasonText(*problem));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(fileErrorReason(file.errorString()));
    // Before any byte is written: the new file replaces the old one with these rights.
    const bool ownerOnly = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = joinYearFileLines(lines);
    // The tests run in this order and stop at the first failure, so commit is reached only with
    // the rights set and every byte written. Without commit, QSaveFile discards its temporary file
    // and the old settings stay.
    if (!ownerOnly || file.write(bytes) != bytes.size() || !file.commit())
        return fail(fileErrorReason(file.errorString()));
    return {};
}

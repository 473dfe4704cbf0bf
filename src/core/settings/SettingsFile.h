#pragma once

#include "records/YearFile.h"
#include "settings/SettingsList.h"

#include <QString>

// The settings file: the settings list, one line per setting, each followed by
// CR LF, no header. Read, a line ends at CR, LF or CR LF and a last line without
// a break counts.
QString settingsFileName();

// A few lines by nature: a larger file is refused unread.
constexpr qint64 MaxSettingsFileBytes = 64 * 1024;

// A file that does not exist gives Missing and no lines; one that is no
// regular file, or larger than MaxSettingsFileBytes, is refused.
ReadOutcome readSettingsFile(const QString& path, SettingsList& lines, QString* error);

// Replaces the file atomically; the file is readable and writable by its owner only.
Outcome writeSettingsFile(const QString& path, const SettingsList& lines);

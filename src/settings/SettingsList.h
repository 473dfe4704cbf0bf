#pragma once

#include <QByteArray>
#include <QList>

// The seven settings in their fixed order, as the Windows-1251 lines of the
// settings file; the password line holds the scrambled form.
using SettingsList = QList<QByteArray>;

inline constexpr int SettingsLineCount = 7;

enum SettingsLine : int {
    HostLine = 0,
    UserLine = 1,
    PasswordLine = 2,
    DirectoryLine = 3,
    PassiveLine = 4,
    SuffixLine = 5,
    SectionLine = 6,
};

#pragma once

#include <QByteArray>
#include <QList>

// The settings in their fixed order, as the Windows-1251 lines of the
// settings file; the password line holds the scrambled form. Every list has
// the first seven lines. The two lines of the protected connection follow
// only when it is turned on or a fingerprint is pinned, so that a unit that
// never uses it keeps its seven-line file, and a reader that knows only seven
// lines reads the first seven unchanged. The shift's two lines (the repair
// term and the shift's length) follow those two only when either differs
// from its default, the two before them then written too; a reader that
// knows fewer lines ignores them.
using SettingsList = QList<QByteArray>;

inline constexpr int SettingsLineCount = 7;
inline constexpr int TlsSettingsLineCount = 9;  // with the lines of the protected connection
inline constexpr int AllSettingsLineCount = 11; // with the shift's lines

enum SettingsLine : int {
    HostLine = 0,
    UserLine = 1,
    PasswordLine = 2,
    DirectoryLine = 3,
    PassiveLine = 4,
    SuffixLine = 5,
    SectionLine = 6,
    TlsLine = 7,          // "true" for explicit TLS, like the passive line
    FingerprintLine = 8,  // the pinned SHA-256 of the server's certificate, or empty
    RepairTermLine = 9,   // the repair term in whole hours
    ShiftLengthLine = 10, // the shift's length in whole hours
};

#pragma once

#include "settings/SettingsList.h"

#include <QString>
#include <optional>

inline constexpr int DefaultRepairTermHours = 24;
inline constexpr int DefaultShiftHours = 12;
// The hours either may be set to: a whole year at most.
inline constexpr int MaxSettingHours = 8760;

// The settings as the panel shows them: text, the password in the clear.
struct SettingsValues {
    QString host;
    QString user;
    QString password;
    QString directory;
    bool passive = false;
    QString suffix;
    QString section;
    bool tls = false; // explicit TLS (AUTH TLS) for the upload
    // The TLS setting as read when it says neither true nor false: nothing is
    // uploaded until the setting is chosen again. Empty when it was understood.
    QString unreadableTls;
    // The pinned certificate's SHA-256 as stored, or empty; a pin that is no
    // fingerprint as it was read, so that the upload refuses it while TLS is on.
    QString fingerprint;
    // An open fault older than this is overdue; the figures count the faults
    // cleared within it.
    int repairTermHours = DefaultRepairTermHours;
    // The handover sheet lists the faults of the last shift of this length.
    int shiftHours = DefaultShiftHours;

    friend bool operator==(const SettingsValues&, const SettingsValues&) = default;
};

// Where the settings came from at start-up.
struct SettingsLoad {
    enum class Source {
        File,     // the settings file (the registry copy is then not consulted)
        Registry, // no settings file: the registry copy
        None,     // neither exists
        Failed,   // the one that exists cannot be read; error says why
    };
    Source source = Source::None;
    SettingsList lines; // at least seven lines for File and Registry
    QString error;
};

// The settings file named fileName, else the registry copy.
SettingsLoad loadStoredSettings(const QString& fileName);

// Missing lines are empty; the password is unscrambled; passive mode only for
// the exact line "true". The TLS line is true or false in any letter case,
// blanks around it ignored, and off when empty; any other value is kept in
// unreadableTls. A fingerprint line that is not a fingerprint is kept as read.
// The repair term and the shift's length are whole hours, 1 to MaxSettingHours,
// blanks around ignored; a missing line, or one that is no such number,
// gives the default.
SettingsValues settingsFromList(const SettingsList& lines);

// Why the upload may not start with these settings: the TLS setting could not
// be read, or TLS is on with a pin that is no fingerprint. Nothing is ever
// sent in clear text because a setting could not be read.
std::optional<QString> unsafeConnectionSetting(const SettingsValues& values);

// The lines to store (seven, or nine when TLS is on or a fingerprint is
// pinned, or eleven when the repair term or the shift's length is not the
// default), or nullopt with a message saying what cannot be stored: a password
// of more than 127 characters, an unsafe file suffix, a character that
// Windows-1251 cannot hold, a line break in a value, a fingerprint that is
// not one, or a TLS setting that was read as neither true nor false and not
// chosen since.
std::optional<SettingsList> settingsToList(const SettingsValues& values, QString* error);

// The remote directory as stored: with a leading "/" ("" gives "/").
QString normalisedDirectory(const QString& directory);

// The sentence that refuses an unsafe suffix at store time.
QString unsafeSuffixMessage(const QString& problem);

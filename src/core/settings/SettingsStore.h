#pragma once

#include "settings/SettingsList.h"

#include <QString>
#include <optional>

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
SettingsValues settingsFromList(const SettingsList& lines);

// Why the upload may not start with these settings: the TLS setting could not
// be read, or TLS is on with a pin that is no fingerprint. Nothing is ever
// sent in clear text because a setting could not be read.
std::optional<QString> unsafeConnectionSetting(const SettingsValues& values);

// The lines to store (seven, or nine when TLS is on or a fingerprint is
// pinned), or nullopt with a message saying what cannot be stored: a password
// of more than 127 characters, an unsafe file suffix, a character that
// Windows-1251 cannot hold, a line break in a value, a fingerprint that is
// not one, or a TLS setting that was read as neither true nor false and not
// chosen since.
std::optional<SettingsList> settingsToList(const SettingsValues& values, QString* error);

// The remote directory as stored: with a leading "/" ("" gives "/").
QString normalisedDirectory(const QString& directory);

// The sentence that refuses an unsafe suffix at store time.
QString unsafeSuffixMessage(const QString& problem);

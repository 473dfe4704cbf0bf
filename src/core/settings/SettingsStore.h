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
    bool tls = false;    // explicit TLS (AUTH TLS) for the upload
    QString fingerprint; // the pinned certificate's SHA-256 as stored, or empty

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

// Missing lines are empty; the password is unscrambled; passive mode and TLS
// only for the exact line "true"; a fingerprint line that is not a fingerprint
// reads as no pin.
SettingsValues settingsFromList(const SettingsList& lines);

// The lines to store (seven, or nine when TLS is on or a fingerprint is
// pinned), or nullopt with a message saying what cannot be stored: a password
// of more than 127 characters, an unsafe file suffix, a character that
// Windows-1251 cannot hold, a line break in a value, or a fingerprint that is
// not one.
std::optional<SettingsList> settingsToList(const SettingsValues& values, QString* error);

// The remote directory as stored: with a leading "/" ("" gives "/").
QString normalisedDirectory(const QString& directory);

// The sentence that refuses an unsafe suffix at store time.
QString unsafeSuffixMessage(const QString& problem);

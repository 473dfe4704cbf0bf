#pragma once

#include "settings/SettingsList.h"

#include <QString>

// The registry copy of the settings: string values "0" to "6", and "7" and "8"
// when the settings have the lines of the protected connection, under the
// organisation "Kestravon", through QSettings in native format and user scope
// (on Windows HKEY_CURRENT_USER\Software\Kestravon, elsewhere a file in the
// user's configuration folder, readable by its owner only). The values hold the
// lines of the settings list as text.

enum class RegistryRead {
    Read,    // the seven values were appended
    Missing, // there is no copy
    Failed,  // the copy cannot be read or holds a value that is not text
};

// Appends the values "0" to "6" to list (a missing value appends an empty
// line), then "7" and "8" when the copy holds either.
// On Failed, error names the copy or the value, and list is left as it was.
RegistryRead ReadRegistrySettings(SettingsList& list, QString* error = nullptr);
// Writes every line of list as the values "0", "1", ..., and removes the
// values of lines the list no longer has; false when the copy can be neither
// opened nor created, or not written.
bool WriteRegistrySettings(const SettingsList& list);
// Deletes the copy if it exists; nothing is reported either way.
void DeleteRegistrySettings();
// Where the copy lives (a file path, or a registry path on Windows).
QString registrySettingsLocation();

// The name the copy is kept under: "Kestravon", the organisation's, unless
// the environment names another in QUENDAR_TEST_REGISTRY_NAME (a plain name,
// without / or \). Every test program sets it as it starts (so that neither
// it nor the program it starts can touch the user's own copy: on Windows the
// key HKEY_CURRENT_USER\Software\<name>, elsewhere <name>.conf).
inline constexpr char TestRegistryNameVariable[] = "QUENDAR_TEST_REGISTRY_NAME";
QString registryCopyName();

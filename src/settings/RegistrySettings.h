#pragma once

#include <QStringList>

// The registry copy of the settings: seven string values "0" to "6" under the
// organisation "Kestravon" (on Windows HKEY_CURRENT_USER\Software\Kestravon).

// Appends the seven values to list; false when there is no copy.
bool ReadRegistrySettings(QStringList& list);
// Writes every line of list as values "0", "1", ...; false when it cannot be written.
bool WriteRegistrySettings(const QStringList& list);
// Deletes the copy if it exists.
void DeleteRegistrySettings();

// True for a first argument of exactly "-u" or "u".
bool isCleanupSwitch(const QStringList& arguments);

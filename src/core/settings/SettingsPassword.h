#pragma once

#include <QString>

// True when text is exactly the settings password chosen at build time (same
// characters, letter case significant, no trimming). Only the password's
// SHA-256 is built into the program.
bool isSettingsPassword(const QString& text);

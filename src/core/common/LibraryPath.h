#pragma once

#include <QByteArray>
#include <QString>

// A file's name as the C libraries we give names to (libzip, libxlsxwriter)
// take it. On Windows they take UTF-8 and open the file by its wide name;
// QFile::encodeName would give the ANSI code page there, which holds few of
// the characters a name may have, and the library would open another file.
// Elsewhere, the file system's own encoding.
QByteArray libraryPath(const QString& path);

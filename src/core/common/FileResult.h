#pragma once

#include <QString>

// How writing a file ended.
struct FileResult {
    bool ok = true;
    QString error; // names the file and the system's reason
};

// How reading a file ended: read, not there, or not readable.
enum class ReadOutcome { Read, Missing, Failed };

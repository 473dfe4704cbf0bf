#pragma once

#include <QString>
#include <optional>

// The data-file suffix becomes part of the year file's name ("2024" + suffix +
// ".dat"), so it may hold nothing that leads out of the working directory or
// that a file name cannot hold: no path separator, no "..", no control
// character and none of < > : " | ? *.

// nullopt for a safe suffix (the empty one included); otherwise what is wrong
// with it, as the end of a sentence that begins "Суфиксът на файла ".
std::optional<QString> fileSuffixProblem(const QString& suffix);

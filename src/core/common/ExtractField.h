#pragma once

#include <QByteArray>

// The text of fields First to First+Count-1 of s, fields numbered from 1 and
// each closed by delim. The closing delimiter of the last field taken is
// dropped; delimiters between the fields taken stay.
QByteArray ExtractField(QByteArrayView s, int First, int Count, char Delim);

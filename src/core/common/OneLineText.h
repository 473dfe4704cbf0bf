#pragma once

#include <QByteArrayView>
#include <QString>

// A stored field as a grid shows it, on one line: each line break of a
// memo (the bytes 12 and 9) as one space, any other tab or form feed as a
// space too, so no cell shows a gap as wide as a tab.
QString oneLineText(QByteArrayView field);

// A field longer than this shows only its beginning in a grid: a damaged file
// can hold a field of megabytes, and a view draws its cells at every repaint.
constexpr qsizetype MaxShownFieldBytes = 500;

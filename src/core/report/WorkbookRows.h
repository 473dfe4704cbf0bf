#pragma once

#include "report/ReportTable.h"

#include <QByteArray>

// Puts the data rows of content into the one worksheet of a workbook written
// without them: its rows 1 to 3 and its closing row m + 4 are there, rows 4 to
// m + 3 go in between, each with its height, its unit in column H when the
// content has units, and every cell in the given style. The
// worksheet is compressed on several threads while its rows are made and
// replaces the old one in the file. A failure can leave the file unfinished;
// the caller throws it away.
ReportResult putDataRows(const QByteArray& workbookPath, const ReportContent& content, int style,
                         const ReportProgress& onDataRow);

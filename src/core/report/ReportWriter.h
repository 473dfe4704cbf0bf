#pragma once

#include "report/ReportTable.h"

#include <QString>
#include <functional>

// The save dialog's one file type.
inline const QString ReportFileFilter = QStringLiteral("Excel files (*.xlsx)");

// The name the report is saved under: a name that does not end in ".xlsx"
// (letter case aside) gets it, so that "Повреди 03.2026" is saved as
// "Повреди 03.2026.xlsx"; a name ending in a dot gets "xlsx".
QString reportFileName(const QString& chosen);

// Writes the report workbook into the named file (Office Open XML). The
// workbook is written into a temporary file beside it and takes the name only
// when it is complete, so a failure leaves no partial file and an earlier file
// of that name whole. Relative names are taken from the working directory,
// which is never changed.
ReportResult writeReportFile(const QString& fileName, const ReportContent& content,
                             const ReportProgress& onDataRow = {});

// Writes a workbook through write(), given the name of a temporary file
// beside fileName; the file takes fileName only when write() succeeded, so a
// failure leaves no partial file and an earlier file of that name whole. The
// new file keeps the permissions of the one it replaces.
using WorkbookWrite = std::function<ReportResult(const QByteArray& temporaryPath)>;
ReportResult writeFileAtomically(const QString& fileName, const WorkbookWrite& write);

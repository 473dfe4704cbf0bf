#pragma once

#include "document/Notice.h"
#include "report/ReportTable.h"

// What the user is told as a document of the listed faults begins and ends:
// the report workbook (or the statistics workbook) and the PDF, the same in
// the unit's window and the centre's.

inline const QString ExportingText = QStringLiteral("Моля почакайте. Данните се експортират.");
inline const QString PdfWritingText =
    QStringLiteral("Моля почакайте. Данните се записват в PDF файл.");

inline Notice exportEndNotice(const ReportResult& result)
{
    if (result.ok())
        return {Notice::Kind::Information, QStringLiteral("Данните експортирани успешно.")};
    return {Notice::Kind::Error, reportFailureText(result)};
}

inline Notice pdfEndNotice(const ReportResult& result)
{
    if (result.ok())
        return {Notice::Kind::Information, QStringLiteral("Данните са записани в PDF файл.")};
    return {Notice::Kind::Error, QStringLiteral("Грешка при записа на данните в PDF файл.")};
}

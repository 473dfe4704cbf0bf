#pragma once

#include "report/ReportTable.h"

#include <QByteArray>
#include <optional>

// The worksheet XML of the report's data rows, written straight into a buffer:
// at a hundred thousand rows this is most of the workbook, and the library's
// cell-by-cell writer was the slow half of the export.

// The text with the underscore of anything that looks like the file format's
// _xHHHH_ escape escaped in turn, so that it reads back as typed: "_xHHHH"
// followed by an underscore, or by a control character, which is stored as
// an escape beginning with one.
QString underscoresEscaped(const QString& text);

// The stored form of a cell text inside <t>, from the text after
// underscoresEscaped(): UTF-8 with &, < and > as entities and control
// characters other than tab and line feed as the file format's _xHHHH_
// escapes.
QByteArray cellTextXml(const QString& escaped);

// The characters of a cell text as the spreadsheet counts them: those of the
// text itself, not of its stored form, a surrogate pair as one.
qsizetype cellCharacterCount(const QString& text);

// The first column whose text is longer than a cell holds, if any; the unit,
// when given, is column 7.
std::optional<int> overlongColumn(const ReportRow& cells, const QString* unit = nullptr);

// Appends worksheet row sheetRow (counted from 1): its height, unless it is
// the default one, and the seven cells with the given style index, each
// non-empty text inline, each empty one a blank cell with only its style;
// with a unit, an eighth cell holds it. The texts fit their cells
// (overlongColumn).
void appendDataRowXml(QByteArray& xml, int sheetRow, const ReportRow& cells, double height,
                      int style, const QString* unit = nullptr);

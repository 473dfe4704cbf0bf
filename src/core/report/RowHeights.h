#pragma once

#include "report/ReportTable.h"

#include <QString>

// A written workbook carries its row heights itself: nothing grows a row to
// fit wrapped text when the file is opened. These functions estimate, for the
// data cells (Times New Roman 10 pt, wrapped), how many lines a text takes in
// its column and so how tall its row must be. The estimate errs on the tall
// side: a row a little too tall is harmless, a row too short hides text.

// Height of one line of the data font, in points.
inline constexpr double DataLineHeight = 12.75;
// The worksheet's default row height, in points.
inline constexpr double DefaultRowHeight = 15.0;
// The tallest row the spreadsheet format allows, in points.
inline constexpr double MaximumRowHeight = 409.0;

// Pixel width of a column of the given width in character units, as the
// spreadsheet draws it at 96 dpi with its default font (Calibri 11).
int columnPixels(double widthInCharacters);

// Estimated width, in pixels at 96 dpi, of text in the data font.
double dataTextPixels(QStringView text);

// Lines that text takes in a wrapped cell of the given width: each line feed
// starts a line, and a line wider than the cell wraps at spaces, or inside a
// word that is wider than the cell on its own.
int wrappedLineCount(QStringView text, double widthInCharacters);

// Height in points of a data row that shows all lines of every cell, the
// unit's in column H included when there is one.
double dataRowHeight(const ReportRow& row, QStringView unit = {});

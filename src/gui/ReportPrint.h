#pragma once

#include "document/DocumentJob.h"

#include <QString>

class Dialogs;
struct FiguresTable;
struct ReportContent;

// The print preview of a report's pages, from which the user prints them on
// any printer of the system.
void printReport(Dialogs& dialogs, const ReportContent& content);
// The same for the order's faults of the year's lines (its file aside); an
// error box when they cannot be listed.
void printListed(Dialogs& dialogs, const DocumentOrder& order, const RecordList& records);

// The same for the pages of the figures: the table, the chart and the causes.
void printStatistics(Dialogs& dialogs, const FiguresTable& table);
// Writes the pages of the figures as a PDF, titled with their heading, and
// tells how that ended as the PDF of the listed faults is told.
void saveStatisticsPdf(Dialogs& dialogs, const QString& fileName, const FiguresTable& table);

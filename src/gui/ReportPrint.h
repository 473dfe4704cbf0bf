#pragma once

class Dialogs;
struct ReportContent;

// The print preview of a report's pages, from which the user prints them on
// any printer of the system.
void printReport(Dialogs& dialogs, const ReportContent& content);

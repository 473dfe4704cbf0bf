#pragma once

#include "records/RecordCodec.h"

#include <QDate>
#include <QString>
#include <vector>

class FaultSearch;

// What the fault grid lists: a period of the open year (the whole year or one
// month), the faults that hold a searched text, or the faults still open.
struct Listing {
    enum class Kind {
        Year,       // every line of the year
        Month,      // the faults reported in `month`
        Search,     // the faults that hold `text`
        OpenFaults, // the faults without a cleared date
    };
    Kind kind = Kind::Year;
    int month = 0; // 1 to 12, for Month
    QString text;  // for Search

    // The whole year when month is 0, else that month.
    static Listing period(int month);
    static Listing search(const QString& text);
    static Listing openFaults();

    friend bool operator==(const Listing&, const Listing&) = default;
};

// The faults of a listing, as record indexes in the order of the year's
// lines, and the heading that names them.
struct Listed {
    std::vector<int> indexes;
    QString heading;
};

// Draws the listing from the year's records. yearText is the year as the
// year selector shows it, today the date the open faults are counted at.
Listed listFaults(const Listing& what, const RecordList& records, const QString& yearText,
                  QDate today, FaultSearch& search);

// "Търсене „<text>“: <count> повреди", one "повреда".
QString searchHeading(const QString& text, int count);
// "Неотстранени повреди към dd.mm.yyyy".
QString openFaultsHeading(QDate today);
// The tree's node of the open faults: "Неотстранени (<count>)", with the
// overdue ones when there are any: "Неотстранени (12, 3 просрочени)".
QString openFaultsNodeText(int count, int overdue = 0);

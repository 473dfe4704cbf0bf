#pragma once

#include "records/RecordCodec.h"

#include <QDate>
#include <QDateTime>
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
        Shift,      // the handover sheet: the shift's faults, then every open one
    };
    Kind kind = Kind::Year;
    int month = 0;        // 1 to 12, for Month
    QString text{};       // for Search
    QDateTime shiftEnd{}; // for Shift: the shift ends then (now), to the minute
    int shiftHours = 0;   // and lasted so many hours

    // The whole year when month is 0, else that month.
    static Listing period(int month);
    static Listing search(const QString& text);
    static Listing openFaults();
    static Listing shift(const QDateTime& end, int hours);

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

// The handover sheet of the shift of `hours` that ends at `end`: the faults
// reported or cleared within it (its start and end included), then every
// other fault still open, each part in the order the faults were reported (a
// fault without real dates last, in the order of the year's lines).
std::vector<int> shiftFaults(const RecordList& records, const QDateTime& end, int hours);
// "Смяна 03.01.2027 08:00 – 20:00", the end's date too when it is another day.
QString shiftHeading(const QDateTime& end, int hours);
// The tree's node of the handover sheet: "Смяна".
QString shiftNodeText();
// The tree's node of the open faults: "Неотстранени (<count>)", with the
// overdue ones when there are any: "Неотстранени (12, 3 просрочени)".
QString openFaultsNodeText(int count, int overdue = 0);
// The centre tree's node of a unit: "<label> (<count>)", with the overdue
// ones as on the open faults' node: "Звено Изток (3, 1 просрочена)".
QString unitNodeText(const QString& label, int count, int overdue = 0);
// What a node's count says of the overdue faults: ", 3 просрочени", ", 1
// просрочена", or nothing for none.
QString overdueCountText(int overdue);

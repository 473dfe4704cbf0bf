#pragma once

#include "browse/FaultSearch.h"
#include "browse/LineSearch.h"
#include "browse/Listing.h"
#include "centre/CentreFolder.h"
#include "centre/UnitNames.h"

#include <QDate>
#include <span>
#include <vector>

// One unit of the centre's year: how it is called and where its faults are
// among the year's lines.
struct CentreUnit {
    QString suffix;
    QString label;    // the centre's name for it, else its suffix
    QString filePath; // the file its faults were read from
    int first = 0;    // its first line in CentreYear::lines()
    int count = 0;    // how many lines it has
};

// Every unit's faults of one year, read-only: the lines of all units one unit
// after another, which unit each belongs to, and what could not be read.
class CentreYear final {
public:
    CentreYear() = default;
    CentreYear(CentreFolderRead read, int year, const UnitNames& names);
    CentreYear(CentreYear&&) noexcept = default;
    CentreYear& operator=(CentreYear&&) noexcept = default;
    CentreYear(const CentreYear&) = delete;
    CentreYear& operator=(const CentreYear&) = delete;

    int year() const { return m_year; }
    const RecordList& lines() const { return m_lines; }
    const std::vector<CentreUnit>& units() const { return m_units; }
    const std::vector<NotRead>& notRead() const { return m_notRead; }
    // The unit of a line; -1 outside the lines.
    int unitOf(int line) const;
    std::span<const QByteArray> unitLines(int unit) const;

private:
    int m_year = 0;
    std::vector<QByteArray> m_texts; // the units' year files: the bytes the lines point into
    RecordList m_lines;
    std::vector<CentreUnit> m_units;
    std::vector<NotRead> m_notRead;
};

// What the centre's grid lists: every unit's year, one unit's year or month,
// the faults that hold a text, or the faults still open, of all units.
struct CentreListing {
    enum class Kind { Year, Unit, UnitMonth, Search, OpenFaults };
    Kind kind = Kind::Year;
    int unit = -1; // for Unit and UnitMonth
    int month = 0; // 1 to 12, for UnitMonth
    QString text;  // for Search

    static CentreListing year() { return {Kind::Year, -1, 0, {}}; }
    static CentreListing unitYear(int unit) { return {Kind::Unit, unit, 0, {}}; }
    static CentreListing unitMonth(int unit, int month)
    {
        return {Kind::UnitMonth, unit, month, {}};
    }
    static CentreListing search(const QString& text) { return {Kind::Search, -1, 0, text}; }
    static CentreListing openFaults() { return {Kind::OpenFaults, -1, 0, {}}; }

    friend bool operator==(const CentreListing&, const CentreListing&) = default;
};

// The faults of a listing as line indexes in the year's order, and its heading.
Listed listCentre(const CentreYear& year, const CentreListing& what, QDate today,
                  LineSearch& search);

// "Повреди по звена — централа": the centre window's title.
QString centreTitle();
// The heading of every unit's year: "Повреди за 2026 г. — всички звена".
QString allUnitsHeading(int year);

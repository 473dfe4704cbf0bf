#include "centre/CentreYear.h"

#include "browse/Period.h"

#include <algorithm>
#include <numeric>

CentreYear::CentreYear(CentreFolderRead read, int year, const UnitNames& names)
    : m_year(year), m_notRead(std::move(read.notRead))
{
    if (!names.problem().isEmpty())
        m_notRead.insert(m_notRead.begin(), {names.filePath(), names.problem()});
    qsizetype total = 0;
    for (const UnitYear& unit : read.units)
        total += unit.lines.size();
    m_lines.reserve(total);
    m_units.reserve(read.units.size());
    m_texts.reserve(read.units.size());
    for (UnitYear& unit : read.units) {
        m_units.push_back({unit.suffix, names.labelOf(unit.suffix), unit.filePath,
                           int(m_lines.size()), int(unit.lines.size())});
        m_lines.append(unit.lines);
        RecordList().swap(unit.lines); // the year's lines are one list: each unit's goes at once
        m_texts.push_back(std::move(unit.text));
    }
}

int CentreYear::unitOf(int line) const
{
    if (line < 0 || line >= m_lines.size())
        return -1;
    const auto after = std::upper_bound(m_units.begin(), m_units.end(), line,
                                        [](int l, const CentreUnit& u) { return l < u.first; });
    return int(after - m_units.begin()) - 1;
}

std::span<const QByteArray> CentreYear::unitLines(int unit) const
{
    if (unit < 0 || unit >= int(m_units.size()))
        return {};
    const CentreUnit& u = m_units[size_t(unit)];
    // The span borrows from m_lines and must not outlive it.
    return {m_lines.constData() + u.first, size_t(u.count)};
}

namespace {

std::vector<int> linesOf(const CentreUnit& unit)
{
    std::vector<int> all(size_t(unit.count));
    std::iota(all.begin(), all.end(), unit.first);
    return all;
}

std::vector<int> reportedIn(const CentreYear& year, const CentreUnit& unit, int month)
{
    std::vector<int> found;
    for (int i = unit.first; i < unit.first + unit.count; ++i)
        if (RecordMonth(year.lines().at(i)) == month)
            found.push_back(i);
    return found;
}

} // namespace

Listed listCentre(const CentreYear& year, const CentreListing& what, QDate today,
                  LineSearch& search)
{
    const QString yearText = QString::number(year.year());
    const bool unitKnown = what.unit >= 0 && what.unit < int(year.units().size());
    Listed listed;
    switch (what.kind) {
    case CentreListing::Kind::Year:
        listed.indexes.resize(size_t(year.lines().size()));
        std::iota(listed.indexes.begin(), listed.indexes.end(), 0);
        listed.heading = allUnitsHeading(year.year());
        break;
    case CentreListing::Kind::Unit:
        if (unitKnown) {
            const CentreUnit& unit = year.units()[size_t(what.unit)];
            listed.indexes = linesOf(unit);
            listed.heading = unit.label + QStringLiteral(": ") + periodHeading(0, yearText);
        }
        break;
    case CentreListing::Kind::UnitMonth:
        if (unitKnown) {
            const CentreUnit& unit = year.units()[size_t(what.unit)];
            listed.indexes = reportedIn(year, unit, what.month);
            listed.heading =
                unit.label + QStringLiteral(": ") + periodHeading(what.month, yearText);
        }
        break;
    case CentreListing::Kind::Search:
        listed.indexes = search.matches(year.lines(), what.text);
        listed.heading = searchHeading(what.text, int(listed.indexes.size()));
        break;
    case CentreListing::Kind::OpenFaults:
        listed.indexes = openFaults(year.lines());
        listed.heading = openFaultsHeading(today);
        break;
    }
    return listed;
}

QString centreTitle()
{
    return QStringLiteral("Повреди по звена — централа");
}

QString allUnitsHeading(int year)
{
    return QStringLiteral("Повреди за %1 г. — всички звена").arg(year);
}

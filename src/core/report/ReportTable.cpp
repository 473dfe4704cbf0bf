#include "report/ReportTable.h"

#include "common/Cp1251.h"
#include "common/TwoThreads.h"

QStringList reportGroupHeadings()
{
    return {QStringLiteral("Завеждане на повреда"), QStringLiteral("Отсрещна централа"),
            QStringLiteral("Отстраняване на повреда")};
}

QStringList reportColumnHeadings()
{
    return {QStringLiteral("дата месец година"),
            QStringLiteral("час минути"),
            QStringLiteral("състояние на съоръженията констатирано от дежурния техник"),
            QStringLiteral("име на техник информиран за повредата"),
            QStringLiteral("дата месец година"),
            QStringLiteral("час минути"),
            QStringLiteral("причина за повредата констатирано от дежурния техник")};
}

QByteArray LineBreaksForExcel(QByteArrayView text)
{
    QByteArray cell;
    cell.reserve(text.size());
    for (const char c : text) {
        if (c == '\t')
            cell.append('\n');
        else if (c != '\f')
            cell.append(c);
    }
    return cell;
}


ReportRow reportRowOf(QByteArrayView record)
{
    const RecordFieldViews fields = recordFieldViews(record);
    const auto field = [&fields](int k) { return Cp1251::toText(fields[k - 1]); };
    const auto memo = [&fields](int k) {
        return Cp1251::toText(LineBreaksForExcel(fields[k - 1]));
    };
    return {field(1), field(2), memo(3), field(7), field(4), field(5), memo(6)};
}

namespace {

// Below this many rows a second thread costs more than it saves.
constexpr size_t ParallelRowsFrom = 5000;

} // namespace

ExportRows collectExportRows(const std::vector<int>& indexes, const RecordList& records)
{
    ExportRows result;
    if (indexes.empty()) {
        result.rows.push_back(reportRowOf("^^^^^^^^^"));
        return result;
    }
    for (size_t k = 0; k < indexes.size(); ++k) {
        if (indexes[k] < 0 || indexes[k] >= records.size()) {
            result.status = ReportResult::failure(
                QStringLiteral("listed row %1: record index %2 is outside the %3 records")
                    .arg(k + 1)
                    .arg(indexes[k])
                    .arg(records.size()));
            return result;
        }
    }
    result.rows.resize(indexes.size());
    const auto fill = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k)
            result.rows[k] = reportRowOf(records.at(indexes[k]));
    };
    // A long list is made on two threads, half each.
    const size_t half = indexes.size() / 2;
    if (indexes.size() < ParallelRowsFrom || !hasSecondCore())
        fill(0, indexes.size());
    else
        runOnTwoThreads([&] { fill(half, indexes.size()); }, [&] { fill(0, half); });
    return result;
}

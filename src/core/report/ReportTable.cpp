#include "report/ReportTable.h"

#include "common/Cp1251.h"

#include <optional>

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
    const auto field = [record](int k) { return Cp1251::toText(recordField(record, k)); };
    const auto memo = [record](int k) {
        return Cp1251::toText(LineBreaksForExcel(recordField(record, k)));
    };
    return {field(1), field(2), memo(3), field(7), field(4), field(5), memo(6)};
}

namespace {

// The record index a hidden cell holds: decimal digits only.
std::optional<qsizetype> indexOf(const QString& cell)
{
    if (cell.isEmpty())
        return std::nullopt;
    for (const QChar c : cell)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qlonglong index = cell.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return static_cast<qsizetype>(index);
}

} // namespace

ExportRows collectExportRows(const QStringList& hiddenCells, const RecordList& records)
{
    qsizetype m = 0;
    while (m < hiddenCells.size() && !hiddenCells.at(m).isEmpty())
        ++m;
    ExportRows result;
    if (m == 0) {
        result.rows.push_back(reportRowOf("^^^^^^^^^"));
        return result;
    }
    result.rows.reserve(static_cast<size_t>(m));
    for (qsizetype k = 0; k < m; ++k) {
        const QString& cell = hiddenCells.at(k);
        const std::optional<qsizetype> index = indexOf(cell);
        if (!index) {
            result.rows.clear();
            result.status = ReportResult::failure(
                QStringLiteral("grid row %1: record index \"%2\" is not a number")
                    .arg(k + 1)
                    .arg(cell));
            return result;
        }
        if (*index >= records.size()) {
            result.rows.clear();
            result.status = ReportResult::failure(
                QStringLiteral("grid row %1: record index %2 is outside the %3 records")
                    .arg(k + 1)
                    .arg(*index)
                    .arg(records.size()));
            return result;
        }
        result.rows.push_back(reportRowOf(records.at(*index)));
    }
    return result;
}

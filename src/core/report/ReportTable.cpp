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

QString unitColumnHeading()
{
    return QStringLiteral("Звено");
}

QString reportFailureText(const ReportResult& result)
{
    const QString failed = QStringLiteral("Грешка при екпортирането на данните в Excel.");
    return result.message.isEmpty() ? failed : failed + QStringLiteral("\r\n") + result.message;
}

namespace {

// The fields of a fault as the detail panel names them, columns A to G, and
// the unit column H.
QString fieldName(int column)
{
    static const std::array<QString, ReportColumnCount + 1> names = {
        QStringLiteral("Дата на завеждане"),     QStringLiteral("Час на завеждане"),
        QStringLiteral("Описание на повредата"), QStringLiteral("Отсрещна страна"),
        QStringLiteral("Дата на отстраняване"),  QStringLiteral("Час на отстраняване"),
        QStringLiteral("Причина за повредата"),  unitColumnHeading()};
    return names.at(size_t(column));
}

// A date or time for a message: a hand-made file may hold anything there.
QString shortened(const QString& text)
{
    // A text of 25 characters comes out as its first 20 and an ellipsis.
    constexpr qsizetype Longest = 20;
    return text.size() <= Longest ? text : text.left(Longest) + QChar(u'…');
}

} // namespace

QString overlongCellText(const ReportRow& cells, int column, qsizetype characters)
{
    return QStringLiteral("Повредата, заведена на %1 в %2, има в полето „%3“ %4 знака, а клетка на "
                          "Excel побира най-много %5.\r\nСъкратете текста и експортирайте "
                          "отново.")
        .arg(shortened(cells[0]), shortened(cells[1]), fieldName(column))
        .arg(characters)
        .arg(MaximumCellCharacters);
}

QByteArray LineBreaksForExcel(QByteArrayView text)
{
    QByteArray cell;
    // The result is never longer than the input, so one allocation is enough: the bytes a, 12, 9,
    // b come out as a, 10, b.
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
    // Control bytes are replaced before decoding, while a character is still one byte; field()
    // passes the other fields on without this step.
    const auto memo = [&fields](int k) {
        return Cp1251::toText(LineBreaksForExcel(fields[k - 1]));
    };
    return {field(1), field(2), memo(3), field(7), field(4), field(5), memo(6)};
}

namespace {

// Below this many rows a second thread costs more than it saves.
constexpr size_t ParallelRowsFrom = 5000;

} // namespace

ExportRows collectExportRows(const std::vector<int>& indexes, const RecordList& records,
                             std::vector<QString> unitOfIndex)
{
    ExportRows result;
    if (!unitOfIndex.empty() && unitOfIndex.size() != indexes.size()) {
        result.status = ReportResult::failure(QStringLiteral("%1 units for %2 listed rows")
                                                  .arg(unitOfIndex.size())
                                                  .arg(indexes.size()));
        return result;
    }
    result.units = std::move(unitOfIndex);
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

ReportContent reportContentOf(const QString& heading, ExportRows listed)
{
    return {heading, std::move(listed.rows), std::move(listed.units)};
}

QStringList handoverSignatureTexts()
{
    const QString blanks(36, QLatin1Char('_'));
    const QString shortBlanks(22, QLatin1Char('_'));
    return {QStringLiteral("Предал смяната: %1   Подпис: %2").arg(blanks, shortBlanks),
            QStringLiteral("Приел смяната:  %1   Подпис: %2").arg(blanks, shortBlanks)};
}

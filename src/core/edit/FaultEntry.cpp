#include "edit/FaultEntry.h"

#include "common/Cp1251.h"
#include "records/RecordCodec.h"
#include "stats/FaultMoments.h"

#include <array>

namespace {

// Keeps the characters of text for which keep() holds.
template <typename Keep> QString kept(const QString& text, Keep keep)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (keep(c))
            out.append(c);
    }
    return out;
}

struct FieldSpec {
    QString FaultEntry::*text;
    const char16_t* name; // as the user knows the field
    bool multiLine;
};

// Moving a row or changing its multiLine flag changes how lines already stored are read, not just
// how new ones are written.
const std::array<FieldSpec, FieldCount>& fieldSpecs()
{
    static const std::array<FieldSpec, FieldCount> specs{{
        {&FaultEntry::inDate, u"Дата на завеждане", false},
        {&FaultEntry::inHM, u"Час на завеждане", false},
        {&FaultEntry::in, u"Описание на повредата", true},
        {&FaultEntry::outDate, u"Дата на отстраняване", false},
        {&FaultEntry::outHM, u"Час на отстраняване", false},
        {&FaultEntry::out, u"Причина за повредата", true},
        {&FaultEntry::atc, u"Отсрещна страна", false},
        {&FaultEntry::note, u"Забележка", true},
    }};
    return specs;
}

bool isLineBreak(char32_t c)
{
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// How the message names a refused character.
QString characterName(const QString& character, char32_t code)
{
    if (isLineBreak(code))
        return QStringLiteral("за нов ред");
    if (code == FieldCloser)
        return QStringLiteral("\"^\"");
    // Padded to four digits, so "é" is reported as U+00E9.
    const QString hex = QString::number(static_cast<uint>(code), 16).toUpper();
    return QStringLiteral("\"%1\" (U+%2)").arg(character, hex.rightJustified(4, QLatin1Char('0')));
}

// The first character of a field's text that cannot be stored in it, if any.
std::optional<QString> refusedCharacter(const QString& text, bool multiLine)
{
    // A quick test of the whole text. Failing it is not yet a refusal: the loop below decides,
    // because a memo may hold line or paragraph separators that are turned into CR LF before
    // storing.
    const bool plain = !text.contains(QLatin1Char(FieldCloser)) &&
                       (multiLine || !text.contains(QLatin1Char('\r'))) &&
                       (multiLine || !text.contains(QLatin1Char('\n'))) &&
                       Cp1251::fromText(text).has_value();
    if (plain)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is tested and named as one character; split in halves, the message
        // would show neither the character nor its code point.
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString character = text.mid(i, pair ? 2 : 1);
        const char32_t code =
            pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        const bool refused = code == FieldCloser || (!multiLine && isLineBreak(code)) ||
                             (!isLineBreak(code) && !Cp1251::fromText(character));
        if (refused)
            return characterName(character, code);
        if (pair)
            ++i;
    }
    return std::nullopt;
}

// A memo's text with every line break as CR LF, the form the record keeps.
QString withCrLfBreaks(const QString& text)
{
    QString out = text;
    // CR LF has to shrink to LF first, or its two characters would count as two breaks. With all
    // kinds reduced to LF, the last step widens each once: "a\rb\r\nc" becomes "a\r\nb\r\nc".
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.replace(QChar::LineSeparator, QLatin1Char('\n'));
    out.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return out;
}

// A memo's text with every line break as LF, the form a text box shows.
QString withLfBreaks(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

} // namespace

// The leading dot leaves the day to be typed in front: month 3 of 2024 gives ".03.2024", which
// IsValidDate() refuses until two digits are added.
QString reportedDatePrefill(int month, int year)
{
    return month >= 1 && month <= 12 ? QString::asprintf(".%.2d.%.4d", month, year)
                                     : QString::asprintf(".%.4d", year);
}

namespace {

QString dateShape(const QString& text)
{
    return kept(text, [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); });
}

QString timeShape(const QString& text)
{
    return kept(text, [](QChar c) { return c >= u'0' && c <= u':'; });
}

// The Julian day of a date that has the shape of one and is a day of the
// calendar; the characters beside the shape, such as a trailing "г", are left aside.
std::optional<qint64> calendarDay(const QString& text)
{
    if (!IsValidDate(text))
        return std::nullopt;
    return parseRecordDate(dateShape(text).toLatin1());
}

// The minute of the day, 00:00 to 23:59, of a time that has the shape of one.
std::optional<int> minuteOfDay(const QString& text)
{
    if (!IsValidTime(text))
        return std::nullopt;
    return parseRecordTime(timeShape(text).toLatin1());
}

QString momentText(const QString& date, const QString& time)
{
    return time.isEmpty() ? dateShape(date) : dateShape(date) + u' ' + timeShape(time);
}

// Whether the cleared moment lies before the reported one. Without a cleared
// time only the days are compared.
bool clearedBeforeReported(const FaultEntry& entry)
{
    const qint64 reportedDay = *calendarDay(entry.inDate);
    const qint64 clearedDay = *calendarDay(entry.outDate);
    if (entry.outHM.isEmpty())
        return clearedDay < reportedDay;
    const Minutes reported = reportedDay * MinutesPerDay + *minuteOfDay(entry.inHM);
    const Minutes cleared = clearedDay * MinutesPerDay + *minuteOfDay(entry.outHM);
    return cleared < reported;
}

} // namespace

bool IsValidDate(const QString& text)
{
    const QString shape = dateShape(text);
    return shape.size() == 10 && shape.at(2) == u'.' && shape.at(5) == u'.';
}

bool IsValidTime(const QString& text)
{
    const QString shape = timeShape(text);
    return shape.size() == 5 && shape.at(2) == u':';
}

std::optional<QString> firstFailedCheck(const FaultEntry& entry, const QString& yearText)
{
    if (!calendarDay(entry.inDate))
        return QStringLiteral("Датата на завеждане на повредата не е попълнена коректно.");
    if (!minuteOfDay(entry.inHM))
        return QStringLiteral("Часът на завеждане на повредата не е попълнен коректно.");
    // Characters 7 to 10 of the date as typed: a stray character in front fails here.
    if (entry.inDate.mid(6, 4) != yearText)
        return QStringLiteral("Годината на завеждане на повредата не е попълнен вярно.\r\n"
                              "Повредата трябва да е за ") +
               yearText + QStringLiteral(" година");
    if (!entry.outDate.isEmpty() && !calendarDay(entry.outDate))
        return QStringLiteral("Датата на отстраняване на повредата не е попълнена коректно.");
    if (!entry.outHM.isEmpty() && !minuteOfDay(entry.outHM))
        return QStringLiteral("Часът на отстраняване на повредата не е попълнен коректно.");
    if (!entry.outDate.isEmpty() && clearedBeforeReported(entry))
        return clearedBeforeReportedMessage(momentText(entry.outDate, entry.outHM),
                                            momentText(entry.inDate, entry.inHM));
    if ((!entry.outDate.isEmpty() || !entry.outHM.isEmpty()) && entry.out.isEmpty())
        return QStringLiteral("Не е попълнена причината за повредата.");
    return std::nullopt;
}

QString clearedBeforeReportedMessage(const QString& cleared, const QString& reported)
{
    return QStringLiteral("Повредата не може да е отстранена (%1) преди да е заведена (%2).")
        .arg(cleared, reported);
}

RecordLineResult buildRecordLine(const FaultEntry& entry)
{
    RecordLineResult result;
    for (const FieldSpec& spec : fieldSpecs()) {
        const QString& text = entry.*spec.text;
        if (const std::optional<QString> refused = refusedCharacter(text, spec.multiLine)) {
            return {Outcome::failure(QStringLiteral("В полето \"%1\" не е разрешен знакът %2.")
                                         .arg(QString::fromUtf16(spec.name), *refused)),
                    {}};
        }
        if (spec.multiLine)
            result.line += EncodeLineBreaks(*Cp1251::fromText(withCrLfBreaks(text)));
        else
            result.line += *Cp1251::fromText(text);
        result.line += FieldCloser;
    }
    return result;
}

FaultEntry entryFromRecordLine(QByteArrayView line)
{
    FaultEntry entry;
    int k = 1;
    for (const FieldSpec& spec : fieldSpecs()) {
        // Fields are numbered from 1 in table order.
        const QByteArray field = recordField(line, k++);
        // Decoding works on the stored bytes and so precedes the conversion to text, the reverse
        // of buildRecordLine(). Memo breaks come back as LF whatever form they were typed in.
        entry.*spec.text = spec.multiLine ? withLfBreaks(Cp1251::toText(DecodeLineBreaks(field)))
                                          : Cp1251::toText(field);
    }
    return entry;
}

RecordLineResult checkedRecordLine(const FaultEntry& entry, const QString& yearText)
{
    if (const std::optional<QString> failed = firstFailedCheck(entry, yearText))
        return {Outcome::failure(*failed), {}};
    return buildRecordLine(entry);
}

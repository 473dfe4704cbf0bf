/*
 * Parses the table of unit names into a hash by suffix, from which labelOf() answers, falling back
 * to the suffix itself.
 */
#include "centre/UnitNames.h"

#include <QDir>
#include <QFile>

namespace {

constexpr qint64 LongestTable = 1 << 20;
constexpr qsizetype LongestName = 80;

} // namespace

UnitNames UnitNames::readFrom(const QString& folder)
{
    QFile file(QDir(folder).filePath(fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Whatever lies beyond the first 1 MiB is ignored.
    return parse(file.read(LongestTable));
}

UnitNames UnitNames::parse(const QByteArray& text)
{
    UnitNames names;
    for (const QByteArray& raw : text.split('\n')) {
        // Trimming also drops the CR of a CRLF line end.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first '=' separates: "a = b=c" names unit "a" "b=c".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        QString suffix = line.left(equals).trimmed();
        const QString name = line.mid(equals + 1).simplified().left(LongestName);
        if (suffix == QLatin1String("-"))
            suffix.clear();
        // An empty name is not stored; a repeated suffix takes its last name.
        if (!name.isEmpty())
            names.set(suffix, name);
    }
    return names;
}

QString UnitNames::labelOf(const QString& suffix) const
{
    if (const auto found = m_names.constFind(suffix); found != m_names.constEnd())
        return *found;
    return suffix.isEmpty() ? QStringLiteral("без суфикс") : suffix;
}

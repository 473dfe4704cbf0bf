#include "centre/UnitNames.h"

#include "centre/UnitYearText.h"
#include "common/OutsideFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool unprintable(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return c.unicode() == 0xFFFE || c.unicode() == 0xFFFF;
    }
}

} // namespace

UnitNames UnitNames::readFrom(const QString& folder)
{
    UnitNames names;
    const QString path = QDir(folder).filePath(fileName());
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return names;
    const OutsideFile table = readOutsideFile(path, MaxTableBytes, [](qint64 size) {
        return QStringLiteral("Таблицата с имената на звената е %1, а може да бъде до %2.")
            .arg(byteSizeText(size), byteSizeText(MaxTableBytes));
    });
    if (!table.ok()) {
        names.m_filePath = path;
        names.m_problem = table.problem + QStringLiteral(" Звената са показани със суфиксите си.");
        return names;
    }
    names = parse(table.bytes);
    names.m_filePath = path;
    return names;
}

QString UnitNames::cleanName(const QString& name)
{
    QString plain = name;
    for (QChar& c : plain)
        if (unprintable(c))
            c = QLatin1Char(' ');
    plain = plain.simplified();
    if (plain.size() > MaxNameLength) {
        qsizetype cut = MaxNameLength;
        if (plain.at(cut - 1).isHighSurrogate())
            --cut;
        plain = plain.left(cut).trimmed();
    }
    return plain;
}

UnitNames UnitNames::parse(const QByteArray& text)
{
    UnitNames names;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        QString suffix = line.left(equals).trimmed();
        const QString name = cleanName(line.mid(equals + 1));
        if (suffix == QLatin1String("-"))
            suffix.clear();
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

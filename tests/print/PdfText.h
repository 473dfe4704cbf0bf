#pragma once
// A written PDF read back with poppler-utils.
#include <QMap>
#include <QProcess>
#include <QStringList>

// The output of one of poppler's tools, or an empty text when it failed.
inline QString popplerOutput(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of every page, as pdftotext lays it out.
inline QStringList pdfPages(const QString& pdf)
{
    QStringList pages = popplerOutput(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                       QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// pdfinfo's fields: "Pages" -> "3", "Page size" -> "841.89 x 595.276 pts (A4)", ...
inline QMap<QString, QString> pdfInfo(const QString& pdf)
{
    QMap<QString, QString> info;
    const QStringList lines = popplerOutput(QStringLiteral("pdfinfo"), {pdf}).split('\n');
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

// The fonts pdffonts lists, one line each below its heading.
inline QStringList pdfFonts(const QString& pdf)
{
    QStringList lines = popplerOutput(QStringLiteral("pdffonts"), {pdf}).split('\n');
    return lines.mid(2).filter(QRegularExpression(QStringLiteral("\\S")));
}

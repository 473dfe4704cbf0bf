#pragma once
// Written workbooks read back by the Python checkers beside this file.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Runs a checker of tests/report (openpyxl) on a written workbook with the
// expected content as its JSON file, and returns what it found wrong; empty
// when the workbook is as expected.
inline QString checkerProblems(const QString& checker, const QString& workbook,
                               const QJsonObject& expected)
{
    QTemporaryDir dir;
    const QString expectedPath = dir.filePath(QStringLiteral("expected.json"));
    QFile file(expectedPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(expected).toJson()) < 0)
        return QStringLiteral("cannot write %1").arg(expectedPath);
    file.close();

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(QUENDAR_PYTHON),
                  {QStringLiteral(QUENDAR_TESTS_DIR "/report/") + checker, workbook, expectedPath});
    if (!process.waitForFinished(60000))
        return QStringLiteral("the checker did not finish: %1").arg(process.errorString());
    const QString output = QString::fromUtf8(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("the checker failed") : output;
    return {};
}

// Runs check_report.py on a written report and returns what it found wrong;
// empty when the workbook is the report of heading and rows.
// knownHeights maps worksheet rows to their expected heights in points;
// units, when given, are the centre's unit column, one a row.
inline QString reportProblems(const QString& workbook, const QString& heading,
                              const QList<QStringList>& rows,
                              const QMap<int, double>& knownHeights = {},
                              const QStringList& units = {})
{
    QJsonArray jsonRows;
    for (const QStringList& row : rows)
        jsonRows.append(QJsonArray::fromStringList(row));
    QJsonObject heights;
    for (auto it = knownHeights.begin(); it != knownHeights.end(); ++it)
        heights.insert(QString::number(it.key()), it.value());
    QJsonObject expected{{"heading", heading}, {"rows", jsonRows}, {"row_heights", heights}};
    if (!units.isEmpty())
        expected.insert(QStringLiteral("units"), QJsonArray::fromStringList(units));
    return checkerProblems(QStringLiteral("check_report.py"), workbook, expected);
}

#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Runs check_report.py (openpyxl) on a written report and returns what it
// found wrong; empty when the workbook is the report of heading and rows.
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

    QTemporaryDir dir;
    const QString expectedPath = dir.filePath(QStringLiteral("expected.json"));
    QFile file(expectedPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(expected).toJson()) < 0)
        return QStringLiteral("cannot write %1").arg(expectedPath);
    file.close();

    QProcess checker;
    checker.setProcessChannelMode(QProcess::MergedChannels);
    checker.start(
        QStringLiteral(QUENDAR_PYTHON),
        {QStringLiteral(QUENDAR_TESTS_DIR "/report/check_report.py"), workbook, expectedPath});
    if (!checker.waitForFinished(60000))
        return QStringLiteral("the checker did not finish: %1").arg(checker.errorString());
    const QString output = QString::fromUtf8(checker.readAll());
    if (checker.exitStatus() != QProcess::NormalExit || checker.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("the checker failed") : output;
    return {};
}

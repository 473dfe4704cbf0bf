/*
 * Names, reads and writes a year's file as a list of byte lines. Reading loads the whole file and
 * splits it; writing joins the lines and replaces the file through QSaveFile. Failures come back
 * as a message with the path and the reason.
 */
#include "records/YearFile.h"

#include "utils/FileReason.h"

#include <QFile>
#include <QSaveFile>

QString yearFileName(int year, const QString& suffix)
{
    return QString::number(year) + suffix + QStringLiteral(".dat");
}

RecordList splitYearFileLines(QByteArrayView bytes)
{
    RecordList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(bytes.sliced(start, i - start).toByteArray());
            // CRLF is one break; without this step its line feed would add an empty line.
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // A last line without a break still counts, and a final break adds no empty line: "a\r\nb" and
    // "a\r\nb\r\n" both give two lines.
    if (start < n)
        lines.append(bytes.sliced(start).toByteArray());
    return lines;
}

QByteArray joinYearFileLines(const RecordList& lines)
{
    qsizetype total = 0;
    // Two more bytes for each CRLF: lines of 3 and 5 bytes reserve 12.
    for (const QByteArray& line : lines)
        total += line.size() + 2;
    QByteArray out;
    out.reserve(total);
    for (const QByteArray& line : lines) {
        out.append(line);
        out.append("\r\n", 2);
    }
    return out;
}

ReadOutcome readYearFile(const QString& path, RecordList& lines, QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Файлът „%1“ не може да бъде прочетен: %2").arg(path, reason);
        return ReadOutcome::Failed;
    };
    if (const std::optional<FileReason> problem = problemBeforeReading(path)) {
        if (*problem == FileReason::Missing) {
            // A missing file empties the list, while a failure leaves it as it was.
            lines.clear();
            return ReadOutcome::Missing;
        }
        return fail(fileReasonText(*problem));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(fileErrorReason(file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll reports no failure itself, so the error is checked before lines is replaced.
    if (file.error() != QFileDevice::NoError)
        return fail(fileErrorReason(file.errorString()));
    lines = splitYearFileLines(bytes);
    return ReadOutcome::Read;
}

FileResult writeYearFile(const QString& path, const RecordList& lines)
{
    const auto fail = [&](const QString& reason) {
        return FileResult{
            false, QStringLiteral("Файлът „%1“ не може да бъде записан: %2").arg(path, reason)};
    };
    if (const std::optional<FileReason> problem = problemBeforeReplacing(path))
        return fail(fileReasonText(*problem));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(fileErrorReason(file.errorString()));
    const QByteArray bytes = joinYearFileLines(lines);
    // After a short write commit is not reached, and QSaveFile drops its temporary file, leaving
    // the earlier one whole.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail(fileErrorReason(file.errorString()));
    return {};
}

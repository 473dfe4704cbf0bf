#include "records/FaultYear.h"

#include <QtConcurrent/QtConcurrentRun>

FaultYear::FaultYear(QObject* parent) : QObject(parent)
{
    m_worker.setMaxThreadCount(1);
    connect(&m_saveWriter, &QFutureWatcher<YearSave>::finished, this, &FaultYear::saveWritten);
}

FaultYear::~FaultYear()
{
    m_saveWriter.waitForFinished();
}

FileResult FaultYear::open(const QString& fileName, int year)
{
    RecordList read;
    QString error;
    YearFileStamp stamp;
    if (readYearFile(fileName, read, &error, &stamp) == ReadOutcome::Failed)
        return {false, error};
    m_year = year;
    ++m_opening;
    m_base = read;
    m_stamp = stamp;
    takeLines(std::move(read));
    setUnsaved(false);
    return {};
}

SaveResult FaultYear::save(const QString& fileName)
{
    const YearSave done = saveYearFile(fileName, m_lines, m_base, m_stamp, m_rules);
    takeSaved(done);
    return done.written;
}

void FaultYear::startSave(const QString& fileName)
{
    m_saving = true;
    m_savedRevision = m_revision;
    m_savedLines = m_lines;
    m_savedOpening = m_opening;
    // The worker has copies of its own; a change here leaves them alone.
    m_saveWriter.setFuture(
        QtConcurrent::run(&m_worker, saveYearFile, fileName, m_lines, m_base, m_stamp, m_rules));
}

void FaultYear::takeSaved(const YearSave& done)
{
    if (!done.written.ok)
        return;
    takeLines(done.sorted);
    m_base = m_lines;
    m_stamp = done.stamp;
    setUnsaved(false);
}

// The lines changed while the save was under way: the file holds the lines
// of the save's start, merged. The changes stay unsaved, now on top of what
// the file holds, so that the next save neither drops what the merge
// brought in nor brings back what was deleted meanwhile.
void FaultYear::keepChangesMadeDuringSave(const YearSave& done)
{
    // Another year opened meanwhile keeps what was read for it.
    if (!done.written.ok || m_opening != m_savedOpening)
        return;
    m_base = done.sorted;
    m_stamp = done.stamp;
    if (done.written.merged.changedAnything())
        takeLines(mergeYearLines(m_savedLines, m_lines, done.sorted));
}

void FaultYear::saveWritten()
{
    m_saving = false;
    const YearSave done = m_saveWriter.result();
    if (m_revision == m_savedRevision)
        takeSaved(done);
    else
        keepChangesMadeDuringSave(done);
    m_savedLines.clear();
    emit saved(done.written);
}

void FaultYear::clear()
{
    takeLines({});
    ++m_opening;
    m_base.clear();
    m_stamp = {};
}

void FaultYear::add(const QByteArray& line)
{
    m_lines.append(line);
    ++m_revision;
    emit lineAdded(static_cast<int>(m_lines.size() - 1));
    setUnsaved(true);
}

void FaultYear::replace(int index, const QByteArray& line)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines[index] = line;
    ++m_revision;
    emit lineChanged(index);
    setUnsaved(true);
}

bool FaultYear::remove(int index, QByteArrayView expectedLine)
{
    if (index < 0 || index >= m_lines.size() || m_lines.at(index) != expectedLine)
        return false;
    m_lines.removeAt(index);
    ++m_revision;
    followEditedThroughRemove(index);
    emit lineRemoved(index);
    setUnsaved(true);
    return true;
}

void FaultYear::editNew()
{
    m_edited = {};
}

bool FaultYear::editExisting(int index)
{
    if (index < 0 || index >= m_lines.size())
        return false;
    m_edited = {false, index, m_lines.at(index), m_year, false};
    return true;
}

std::optional<int> FaultYear::editedIndex() const
{
    const EditedFault& e = m_edited;
    const bool reachable = !e.isNew && !e.gone && e.year == m_year && e.index < m_lines.size() &&
                           m_lines.at(e.index) == e.line;
    return reachable ? std::optional<int>(e.index) : std::nullopt;
}

FaultYear::StoreOutcome FaultYear::storeEdited(const QByteArray& line)
{
    if (m_edited.isNew) {
        add(line);
        return StoreOutcome::Added;
    }
    const std::optional<int> index = editedIndex();
    if (!index)
        return StoreOutcome::Gone;
    m_edited.line = line;
    replace(*index, line);
    return StoreOutcome::Replaced;
}

void FaultYear::setUnsaved(bool unsaved)
{
    if (m_unsaved == unsaved)
        return;
    m_unsaved = unsaved;
    emit unsavedChanged(unsaved);
}

void FaultYear::takeLines(RecordList lines)
{
    m_lines = std::move(lines);
    ++m_revision;
    followEditedThroughReplace();
    emit linesReplaced();
}

void FaultYear::followEditedThroughReplace()
{
    EditedFault& e = m_edited;
    if (e.isNew || e.gone)
        return;
    if (e.year != m_year) {
        e.gone = true;
        return;
    }
    // A reordered or reread list holds the same fault as the same line; lines
    // that are equal byte for byte are the same fault to every reader.
    const qsizetype at = m_lines.indexOf(e.line);
    if (at < 0)
        e.gone = true;
    else
        e.index = static_cast<int>(at);
}

void FaultYear::followEditedThroughRemove(int index)
{
    EditedFault& e = m_edited;
    if (e.isNew || e.gone)
        return;
    if (index < e.index)
        --e.index;
    else if (index == e.index)
        e.gone = true;
}

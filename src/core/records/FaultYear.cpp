#include "records/FaultYear.h"

#include <algorithm>

FaultYear::FaultYear(QObject* parent) : QObject(parent) {}

FaultYear::~FaultYear()
{
    m_saveWriter.waitForFinished();
}

Outcome FaultYear::open(const QString& fileName, int year)
{
    RecordList read;
    QString error;
    YearFileStamp stamp;
    if (readYearFile(fileName, read, &error, &stamp) == ReadOutcome::Failed)
        return Outcome::failure(error);
    m_year = year;
    ++m_opening;
    m_base = read;
    m_stamp = stamp;
    takeLines(std::move(read));
    m_history.clear();
    setUnsaved(false);
    emit historyChanged();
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
    m_savedStep = m_history.position();
    // The worker has copies of its own; a change here leaves them alone.
    m_saveWriter.run(saveYearFile, fileName, m_lines, m_base, m_stamp, m_rules);
}

void FaultYear::takeSaved(const YearSave& done)
{
    if (!done.written.ok())
        return;
    takeLines(done.sorted);
    m_base = m_lines;
    m_stamp = done.stamp;
    m_history.markSaved();
    setUnsaved(false);
}

// The lines changed while the save was under way: the file holds the lines
// of the save's start, merged. The changes stay unsaved, now on top of what
// the file holds, so that the next save neither drops what the merge
// brought in nor brings back what was deleted meanwhile.
void FaultYear::keepChangesMadeDuringSave(const YearSave& done)
{
    // Another year opened meanwhile keeps what was read for it.
    if (!done.written.ok() || m_opening != m_savedOpening)
        return;
    m_base = done.sorted;
    m_stamp = done.stamp;
    m_history.markSavedAt(m_savedStep);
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
    m_history.clear();
    emit historyChanged();
}

void FaultYear::add(const QByteArray& line)
{
    insertLine(static_cast<int>(m_lines.size()), line);
    m_history.record({EditHistory::Step::Kind::Add, {}, line, 0});
    historyMoved();
}

void FaultYear::replace(int index, const QByteArray& line)
{
    if (index < 0 || index >= m_lines.size())
        return;
    const QByteArray before = m_lines.at(index);
    setLine(index, line);
    m_history.record({EditHistory::Step::Kind::Change, before, line, 0});
    historyMoved();
}

bool FaultYear::remove(int index, QByteArrayView expectedLine)
{
    if (index < 0 || index >= m_lines.size() || m_lines.at(index) != expectedLine)
        return false;
    const QByteArray before = m_lines.at(index);
    removeLine(index);
    m_history.record({EditHistory::Step::Kind::Remove, before, {}, index});
    historyMoved();
    return true;
}

FaultYear::StepDone FaultYear::undo()
{
    if (!m_history.canUndo())
        return {};
    const EditHistory::Step step = m_history.lastDone();
    m_history.stepBack();
    const StepDone done = apply(step, false);
    historyMoved();
    return done;
}

FaultYear::StepDone FaultYear::redo()
{
    if (!m_history.canRedo())
        return {};
    const EditHistory::Step step = m_history.nextUndone();
    m_history.stepForward();
    const StepDone done = apply(step, true);
    historyMoved();
    return done;
}

// A step done (forward) or taken back. Its fault is found by its line, the
// last of equal lines for the one an add appended; a line that is no longer
// there (a save merged in another program's delete) leaves the step undone.
FaultYear::StepDone FaultYear::apply(const EditHistory::Step& step, bool forward)
{
    using Kind = EditHistory::Step::Kind;
    const bool inserts = (step.kind == Kind::Add) == forward && step.kind != Kind::Change;
    if (inserts) {
        const QByteArray& line = forward ? step.after : step.before;
        const int at = step.kind == Kind::Remove
                           ? std::clamp(step.index, 0, static_cast<int>(m_lines.size()))
                           : static_cast<int>(m_lines.size());
        insertLine(at, line);
        return {true, at};
    }
    // The line that stands now: as it was before the step when the step is
    // done, as the step left it when it is taken back.
    const QByteArray& present = forward ? step.before : step.after;
    qsizetype at = -1;
    if (step.kind == Kind::Remove && step.index < m_lines.size() &&
        m_lines.at(step.index) == present)
        at = step.index;
    else
        at = m_lines.lastIndexOf(present);
    if (at < 0)
        return {};
    if (step.kind == Kind::Change) {
        setLine(static_cast<int>(at), forward ? step.after : step.before);
        return {true, static_cast<int>(at)};
    }
    removeLine(static_cast<int>(at));
    return {true, std::nullopt};
}

void FaultYear::historyMoved()
{
    setUnsaved(!m_history.atSaved());
    emit historyChanged();
}

void FaultYear::insertLine(int index, const QByteArray& line)
{
    m_lines.insert(index, line);
    ++m_revision;
    followEditedThroughInsert(index);
    emit lineAdded(index);
}

void FaultYear::setLine(int index, const QByteArray& line)
{
    m_lines[index] = line;
    ++m_revision;
    emit lineChanged(index);
}

void FaultYear::removeLine(int index)
{
    m_lines.removeAt(index);
    ++m_revision;
    followEditedThroughRemove(index);
    emit lineRemoved(index);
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

void FaultYear::followEditedThroughInsert(int index)
{
    EditedFault& e = m_edited;
    if (!e.isNew && !e.gone && index <= e.index)
        ++e.index;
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

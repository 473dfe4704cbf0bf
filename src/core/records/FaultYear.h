#pragma once

#include "common/OneWorker.h"
#include "records/EditHistory.h"
#include "records/RecordCodec.h"
#include "records/YearFile.h"
#include "records/YearMerge.h"
#include "records/YearSave.h"

#include <QObject>
#include <optional>

// The open year: its fault lines, the year they belong to, whether they
// differ from the year file, and the fault the detail panel edits.
//
// Every change says what it did, so that views (the grid, the unsaved
// marker, a search index) can follow: a change of the whole list
// (linesReplaced) or of one line (lineAdded, lineChanged, lineRemoved).
class FaultYear final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FaultYear)
public:
    // What storeEdited() did with the edited fault.
    enum class StoreOutcome {
        Added,    // a new fault, appended
        Replaced, // the opened fault, changed where it now is
        Gone,     // the opened fault was deleted, or its year is no longer held: nothing changed
    };

    explicit FaultYear(QObject* parent = nullptr);
    // A save under way is finished first, so that its file is whole.
    ~FaultYear() override;

    // The lines, one per fault. The list keeps its address for the object's
    // life, so a model may read through a pointer to it.
    const RecordList& lines() const { return m_lines; }
    // The year whose faults are held; 0 before the first open.
    int year() const { return m_year; }
    // True when the lines differ from what was last read or written.
    bool isUnsaved() const { return m_unsaved; }

    // Reads the year file of `year`: a missing file opens an empty year. On
    // failure nothing changes and the result says why. Unsaved changes are
    // the caller's to keep: opening drops them.
    Outcome open(const QString& fileName, int year);
    // Writes the lines, sorted as the year file keeps them, over the file
    // atomically; the sorted order is taken over only once the file holds it.
    // One save of the file at a time, also among several programs; a file
    // that another program changed since it was read here is merged first,
    // and the lines become the merged ones; a file that cannot be read whole
    // is not replaced (saveYearFile). An empty year writes an empty file.
    SaveResult save(const QString& fileName);
    // The same save on a worker thread: returns at once, and saved() follows.
    // The lines may change meanwhile: such a change is kept, the file then
    // holds the lines as they were at the start, and the year stays unsaved.
    void startSave(const QString& fileName);
    bool saving() const { return m_saving; }
    // How the saves wait for other writers of the file; for the next save.
    void setSaveRules(const SaveRules& rules) { m_rules = rules; }
    // Drops every line, as when the window closes.
    void clear();

    void add(const QByteArray& line);
    void replace(int index, const QByteArray& line);
    // Removes the line at index when it is still expectedLine (the list may
    // have changed since the caller looked); false, changing nothing, otherwise.
    bool remove(int index, QByteArrayView expectedLine);

    // Undo and redo of the adds, changes and deletes since the year was
    // opened; a save keeps them. Back at the lines the file holds, the year
    // is saved again. What a step did: whether anything changed, and where
    // its fault now stands (nullopt when the step took it away).
    struct StepDone {
        bool changed = false;
        std::optional<int> index;
    };
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    StepDone undo();
    StepDone redo();

    // The fault being edited: a new one, or an existing line that is
    // followed through sorts, rereads and deletes of other lines.
    void editNew();
    // False, changing nothing, for an index outside the list.
    bool editExisting(int index);
    bool editsNew() const { return m_edited.isNew; }
    // Where the edited fault now is; nullopt for a new fault or one that is gone.
    std::optional<int> editedIndex() const;
    // Stores the edited fault's new line: appends a new fault, replaces the
    // opened one where it now is, or refuses when it is gone.
    StoreOutcome storeEdited(const QByteArray& line);

signals:
    // The end of startSave().
    void saved(const SaveResult& result);
    void unsavedChanged(bool unsaved);
    // What undo and redo can do changed.
    void historyChanged();
    // The whole list changed: opened, sorted by a save, or cleared.
    void linesReplaced();
    void lineAdded(int index);
    void lineChanged(int index);
    void lineRemoved(int index);

private:
    void takeSaved(const YearSave& done);
    void keepChangesMadeDuringSave(const YearSave& done);
    void saveWritten();
    void setUnsaved(bool unsaved);
    void takeLines(RecordList lines);
    void followEditedThroughReplace();
    void followEditedThroughRemove(int index);
    void followEditedThroughInsert(int index);
    // The changes themselves, told to the views; the history is the callers'.
    void insertLine(int index, const QByteArray& line);
    void setLine(int index, const QByteArray& line);
    void removeLine(int index);
    StepDone apply(const EditHistory::Step& step, bool forward);
    void historyMoved();

    struct EditedFault {
        bool isNew = true;
        int index = 0;     // the record index, while not gone
        QByteArray line;   // its line as it was opened or last stored
        int year = 0;      // the year it was opened in
        bool gone = false; // deleted, or its year no longer held
    };

    RecordList m_lines;
    // The lines as last read or written, and what the file then held: a save
    // merges with a file that no longer holds them.
    RecordList m_base;
    YearFileStamp m_stamp;
    quint64 m_revision = 0; // counts the changes of m_lines
    int m_year = 0;
    bool m_unsaved = false;
    EditedFault m_edited;
    EditHistory m_history;
    qsizetype m_savedStep = 0; // the history's step the save under way writes
    OneWorker<YearSave> m_saveWriter{this, [this] { saveWritten(); }};
    SaveRules m_rules;
    quint64 m_savedRevision = 0; // the revision the save under way writes
    RecordList m_savedLines;     // the lines of that revision
    quint64 m_opening = 0;       // counts the opens and clears
    quint64 m_savedOpening = 0;  // the opening the save under way belongs to
    bool m_saving = false;
};

#pragma once

#include <QByteArray>
#include <vector>

// The changes made to the open year since it was opened, in order, so that
// they can be taken back and done again. A fault is known by its line: a
// save reorders the lines, and lines equal byte for byte are the same fault
// to every reader, so a step finds its fault again by the line wherever it
// now stands.
class EditHistory final {
public:
    struct Step {
        enum class Kind { Add, Change, Remove };
        Kind kind = Kind::Add;
        QByteArray before; // Change, Remove: the line as it was
        QByteArray after;  // Add, Change: the line as it became
        int index = 0;     // Remove: where the line stood
    };

    // Forgets every step: a year opened anew.
    void clear();
    // A change made by the user: any steps taken back are dropped.
    void record(Step step);

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    // The step that undo() takes back, and the one redo() does again.
    const Step& lastDone() const { return m_steps[m_done - 1]; }
    const Step& nextUndone() const { return m_steps[m_done]; }
    void stepBack() { --m_done; }
    void stepForward() { ++m_done; }

    // The year file now holds the lines as they are at this step.
    void markSaved() { m_saved = static_cast<qsizetype>(m_done); }
    // The lines are those of the last open or save.
    bool atSaved() const { return m_saved == static_cast<qsizetype>(m_done); }
    qsizetype position() const { return static_cast<qsizetype>(m_done); }
    void markSavedAt(qsizetype position) { m_saved = position; }

private:
    std::vector<Step> m_steps;
    std::size_t m_done = 0; // the steps in force: m_steps[0 .. m_done)
    // The step whose lines the file holds; -1 when none of them (those steps
    // were dropped by a new change after an undo).
    qsizetype m_saved = 0;
};

#pragma once

#include "edit/FaultEntry.h"
#include "gui/FloatingPanel.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Puts a text into a memo. Text that holds a run of more than
// LongestWordWrappedAtBoundary characters without a space (only a damaged or
// hand-made file has one) is wrapped anywhere: wrapping such a run at word
// boundaries takes the text layout minutes.
inline constexpr int LongestWordWrappedAtBoundary = 1000;
void setMemoText(QPlainTextEdit* memo, const QString& text);

// The fault detail panel ("panel_Detaili"): the reported and cleared date,
// time and text of one fault, its opposite side and note, with "Запази" and
// "Затвори". The children keep their component names as object names.
class DetailPanel final : public FloatingPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailPanel)
public:
    // Where the caret goes in the reported date when the panel opens.
    enum class Caret {
        AtStart,     // before the first character, nothing selected (a new fault)
        AllSelected, // the whole date selected (an existing fault)
    };

    explicit DetailPanel(QWidget* parent);

    // The eight entries as the user left them.
    FaultEntry entry() const;
    void setEntry(const FaultEntry& entry);
    // Shows the panel in front and puts the caret in the reported date.
    void open(Caret caret);

private:
    QLineEdit* m_inDate = nullptr;
    QLineEdit* m_inTime = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_outDate = nullptr;
    QLineEdit* m_outTime = nullptr;
    QPlainTextEdit* m_cause = nullptr;
    QLineEdit* m_oppositeSide = nullptr;
    QPlainTextEdit* m_note = nullptr;
};

#pragma once

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QString;
class QWidget;

// The children of the fault detail panel, placed as the panel's layout says.
struct DetailPanelWidgets {
    QGroupBox* gb_in = nullptr;
    QGroupBox* gb_out = nullptr;
    QLineEdit* ed_inDate = nullptr;
    QLineEdit* ed_inHM = nullptr;
    QPlainTextEdit* memo_in = nullptr;
    QLineEdit* ed_outDate = nullptr;
    QLineEdit* ed_outHM = nullptr;
    QPlainTextEdit* memo_out = nullptr;
    QLineEdit* ed_atc = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QPlainTextEdit* memo_note = nullptr;
    QPushButton* btn_save = nullptr;
    QPushButton* btn_close = nullptr;
};

DetailPanelWidgets buildDetailPanel(QWidget* panel);

// Puts a text into a memo. Text that holds a run of more than
// LongestWordWrappedAtBoundary characters without a space (only a damaged or
// hand-made file has one) is wrapped anywhere: wrapping such a run at word
// boundaries takes the text layout minutes.
inline constexpr int LongestWordWrappedAtBoundary = 1000;
void setMemoText(QPlainTextEdit* memo, const QString& text);

#pragma once

#include <QGroupBox>

class QLabel;
class QProgressBar;

// The box that shows a long task's progress ("GBsave"): a gauge with its
// percentage ("Gauge1") and a line of text beside it ("Label1"). The upload
// and the export share it, one at a time.
class ProgressBox final : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressBox)
public:
    explicit ProgressBox(QWidget* parent);

    // Shows the box with the text and an empty gauge that fills at `maximum`.
    void begin(const QString& text, int maximum);
    void setText(const QString& text);
    void setValue(int value);
    int maximum() const;
    // Hides the box and empties the gauge and the text.
    void end();

private:
    QProgressBar* m_gauge = nullptr;
    QLabel* m_text = nullptr;
};

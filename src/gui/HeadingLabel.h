#pragma once

#include <QLabel>

// The heading of what is listed. A heading too long for the label's width
// (a long searched text) is cut with "…" and shown whole in the tool tip;
// a screen reader reads it whole. The label never widens its window.
class HeadingLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeadingLabel)
public:
    explicit HeadingLabel(QWidget* parent = nullptr);

    void setHeading(const QString& heading);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFitted();

    QString m_heading;
};

#pragma once

#include <QStyledItemDelegate>

// Draws the rows of overdue faults of a fault grid (whose model gives
// GridModel::OverdueRole for them): a colour for the whole row and, so that
// the mark does not rest on colour alone, "!" before the number in column 0
// (in bold where the column is wide enough for it).
// The cells' texts stay as they are.
class OverdueMarks final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverdueMarks)
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The colour of an overdue fault's row.
    static QColor rowColour();

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    static void markNumber(QStyleOptionViewItem* option);
};

#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// Shows a cell's whole text in a tool tip when the cell is too narrow for
// it, and no tool tip when the whole text is seen.
class CutTextTips final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutTextTips)
public:
    explicit CutTextTips(QObject* parent = nullptr);

    // Gives the view's cells such tool tips.
    static void install(QAbstractItemView* view);

    // Whether the text of the cell at index is cut in a cell of that width.
    static bool isCut(const QAbstractItemView* view, const QModelIndex& index);

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

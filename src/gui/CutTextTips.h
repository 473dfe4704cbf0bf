#pragma once

#include <QObject>

class QAbstractItemView;
class QModelIndex;

// Shows a cell's whole text in a tool tip when the cell is too narrow for
// it (beside the model's own tip, if the cell has one); a cell that shows
// its whole text keeps just the model's tip. It watches the view's
// viewport, so the view keeps whichever delegate paints its cells.
class CutTextTips final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutTextTips)
public:
    // Gives the view's cells such tool tips.
    static void install(QAbstractItemView* view);
    // Whether the view has them.
    static bool installedOn(const QAbstractItemView* view);

    // Whether the text of the cell at index is cut in its cell.
    static bool isCut(const QAbstractItemView* view, const QModelIndex& index);
    // The tip of a cut cell: its whole text, then the model's tip.
    static QString tipOf(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CutTextTips(QAbstractItemView* view);

    QAbstractItemView* m_view;
};

#pragma once

#include <QWidget>

#include "stats/StatisticsTexts.h"

class QChart;
class QLabel;
class QTableView;
class TextTableModel;

// The statistics where the fault grid stands: the table of the months and
// the year (or of the units and the centre), why faults are missing from the
// repair times, a chart of the months or units (bars for the faults reported
// and cleared, a line for the 80th percentile of the repair time on an axis
// of its own) and the most frequent causes. It shows figures computed elsewhere; nothing here
// counts or reads a widget back.
class StatisticsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatisticsView)
public:
    explicit StatisticsView(QWidget* parent = nullptr);
    ~StatisticsView() override;

    // The months of one year: a row for each and one for the year.
    void showFigures(const YearStatistics& stats);
    void showFigures(const FiguresTable& table);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();
    void showChart(const FiguresTable& table);
    void fitCauses();

    TextTableModel* m_table = nullptr;
    TextTableModel* m_causes = nullptr;
    QTableView* m_tableView = nullptr;
    QLabel* m_note = nullptr;
    QWidget* m_chartView = nullptr;
    QChart* m_chart = nullptr;
    QLabel* m_causesTitle = nullptr;
    QTableView* m_causesView = nullptr;
    bool m_unitsShown = false;
};

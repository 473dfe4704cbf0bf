#pragma once

#include <QWidget>

class QChart;
class QLabel;
class QTableView;
class TextTableModel;
struct YearStatistics;

// The statistics of the open year where the fault grid stands: the table of
// the months and the year, why faults are missing from the repair times,
// a chart of the months (bars for the faults reported and cleared, a line
// for the 80th percentile of the repair time on an axis of its own) and the
// most frequent causes. It shows figures computed elsewhere; nothing here
// counts or reads a widget back.
class StatisticsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatisticsView)
public:
    explicit StatisticsView(QWidget* parent = nullptr);
    ~StatisticsView() override;

    void showFigures(const YearStatistics& stats);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();
    void showChart(const YearStatistics& stats);

    TextTableModel* m_table = nullptr;
    TextTableModel* m_causes = nullptr;
    QTableView* m_tableView = nullptr;
    QLabel* m_note = nullptr;
    QWidget* m_chartView = nullptr;
    QChart* m_chart = nullptr;
    QLabel* m_causesTitle = nullptr;
    QTableView* m_causesView = nullptr;
};

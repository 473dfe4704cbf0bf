#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

// A table of ready texts for a view to show: headings and rows, nothing to
// edit. The first column stands at the left and the others in the middle of
// their cells, as a table of figures wants them beside its labels; the
// centre's table of files not read (a file and its reason) has its texts
// drawn the same way.
class TextTableModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextTableModel)
public:
    explicit TextTableModel(QStringList headings, QObject* parent = nullptr);

    void setRows(std::vector<QStringList> rows);
    void setHeadings(QStringList headings);
    QString cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QStringList m_headings;
    std::vector<QStringList> m_rows;
};

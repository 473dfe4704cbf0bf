// Export of the listed faults as a report workbook.
#include "gui/TForm1.h"

#include "browse/GridModel.h"
#include "delivery/Delivery.h"
#include "gui/Dialogs.h"
#include "gui/ProgressBox.h"
#include "records/FaultYear.h"
#include "report/ReportJob.h"
#include "report/ReportWriter.h"

#include <QFileInfo>
#include <QLabel>

namespace {

// The file the report is written to is replaced only when the user agrees;
// the question names that file, the extension added to the chosen name included.
bool mayReplace(Dialogs& dialogs, const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return true;
    const QString question = QStringLiteral("Файлът \"%1\" вече съществува.\r\nДа бъде ли заменен?")
                                 .arg(QFileInfo(fileName).fileName());
    return dialogs.question(question) == Dialogs::Answer::Yes;
}

// The texts of the grid's hidden index column, every row below the heading.
QStringList indexCells(const GridModel& grid)
{
    const int rows = grid.rowCount();
    QStringList cells;
    cells.reserve(rows);
    for (int r = 0; r < rows; ++r)
        cells.append(grid.cell(r, GridModel::IndexColumn));
    return cells;
}

} // namespace

void TForm1::BexportClick()
{
    // The progress box serves one task at a time.
    if (m_delivery->running()) {
        m_dialogs.message(Dialogs::Kind::Plain,
                          QStringLiteral("Предаването на данните в сървъра още не е завършило. "
                                         "Експортирайте, когато то приключи."));
        return;
    }
    const std::optional<QString> chosen =
        m_dialogs.saveFileName(ReportFileFilter, m_lastExportName);
    if (!chosen)
        return;
    const QString fileName = reportFileName(*chosen);
    m_lastExportName = fileName;
    if (!mayReplace(m_dialogs, fileName))
        return;

    setEnabled(false);
    GBsave->begin(QStringLiteral("Моля почакайте. Данните се експортират."), 100);
    // The gauge counts the heading row among the grid's rows.
    const int gridRows = m_grid->rowCount() + 1;
    m_report->start(fileName, Label2->text(), indexCells(*m_grid), m_year->lines(),
                    [gridRows](int k) { return (k + 1) * 100 / gridRows; });
}

void TForm1::reportFinished(const ReportResult& result)
{
    setEnabled(true);
    if (result.ok)
        m_dialogs.message(Dialogs::Kind::Information,
                          QStringLiteral("Данните експортирани успешно."));
    else
        m_dialogs.message(Dialogs::Kind::Error, reportFailureText(result));
    GBsave->end();
}

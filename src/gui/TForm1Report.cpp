// Export of the listed faults as a report workbook, or of the statistics.
#include "gui/TForm1.h"

#include "browse/GridModel.h"
#include "gui/Dialogs.h"
#include "report/ReportWriter.h"

#include <QFileInfo>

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

} // namespace

void TForm1::BexportClick()
{
    if (const auto refused = m_work->refusalToStart(Workbench::Busy::Exporting)) {
        if (refused->notice)
            tell(*refused->notice);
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
    if (statisticsChosen()) {
        if (const auto refused = m_work->startStatisticsExport(fileName); refused && refused->notice)
            tell(*refused->notice);
        return;
    }
    // The grid's rows with its heading row count for the gauge.
    Workbench::ExportOrder order{fileName, m_grid->heading(), m_grid->listedIndexes(),
                                 m_grid->rowCount() + 1};
    if (const auto refused = m_work->startExport(std::move(order)); refused && refused->notice)
        tell(*refused->notice);
}

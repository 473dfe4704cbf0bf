// Opening a year and the local half of saving it.
#include "app/TForm1.h"

#include "browse/GridModel.h"
#include "records/RecordSort.h"
#include "records/YearFile.h"
#include "utils/Clock.h"
#include "utils/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

QString TForm1::dataFileName() const
{
    return yearFileName(SEyear->value(), EfileSuffix->text());
}

void TForm1::BopenClick()
{
    if (isUnsaved()) {
        m_dialogs.message(Dialogs::Kind::Plain,
                          QStringLiteral("Преди да отворите данните за друга година, съхранете "
                                         "тези за текущата."));
        return;
    }
    const auto returnToHeldYear = [this] {
        if (m_heldYear != 0 && SEyear->value() != m_heldYear) {
            const QSignalBlocker blocker(SEyear);
            SEyear->setValue(m_heldYear);
        }
    };
    const std::optional<QString> name = checkedDataFileName();
    if (!name) {
        returnToHeldYear();
        return;
    }
    RecordList lines;
    QString error;
    if (readYearFile(*name, lines, &error) == ReadOutcome::Failed) {
        reportFileError(error);
        returnToHeldYear();
        return;
    }
    Records = std::move(lines);
    m_heldYear = SEyear->value();
    // The grid's rows name records by index: until the tree's change report
    // fills it for the new year, it must show none of the old ones.
    m_grid->ClearGrid();
    Label2->clear();
    editedRecordsReplaced();
    ButtonsEn();
    TVDataRefresh();
    TVData->setFocus();
    TVData->expandAll();
    QTreeWidgetItem* yearNode = TVData->topLevelItem(0);
    const int month = Clock::today().month();
    if (yearNode && month >= 1 && month <= yearNode->childCount())
        TVData->setCurrentItem(yearNode->child(month - 1));
}

void TForm1::BsaveClick()
{
    if (Records.isEmpty())
        return;
    if (deliveryRunning()) {
        m_dialogs.message(Dialogs::Kind::Plain,
                          QStringLiteral("Предаването на данните в сървъра още не е завършило. "
                                         "Запазете отново, когато то приключи."));
        return;
    }
    const std::optional<QString> name = checkedDataFileName();
    if (!name)
        return;
    Bsave->setEnabled(false);
    // Sort a copy and take it over only once the file holds it, so that the
    // grid's record indexes and Records never part.
    RecordList sorted = sortedRecords(Records);
    const FileResult written = writeYearFile(*name, sorted);
    if (!written.ok) {
        reportFileError(written.error);
        return;
    }
    Records = std::move(sorted);
    editedRecordsReplaced();
    SGRefresh(currentGridRow());
    setUnsaved(false);
    deliverDataFile(*name);
}

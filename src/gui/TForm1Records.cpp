// Opening a year and the local half of saving it.
#include "gui/TForm1.h"

#include "common/Clock.h"
#include "delivery/Delivery.h"
#include "gui/Dialogs.h"
#include "records/FaultYear.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

void TForm1::BopenClick()
{
    if (m_year->isUnsaved()) {
        m_dialogs.message(Dialogs::Kind::Plain,
                          QStringLiteral("Преди да отворите данните за друга година, съхранете "
                                         "тези за текущата."));
        return;
    }
    const std::optional<QString> name = checkedDataFileName();
    if (!name)
        return returnToHeldYear();
    const FileResult opened = m_year->open(*name, SEyear->value());
    if (!opened.ok) {
        m_dialogs.message(Dialogs::Kind::Error, opened.error);
        return returnToHeldYear();
    }
    ButtonsEn();
    TVDataRefresh();
    TVData->setFocus();
    TVData->expandAll();
    QTreeWidgetItem* yearNode = TVData->topLevelItem(0);
    const int month = Clock::today().month();
    if (yearNode && month >= 1 && month <= yearNode->childCount())
        TVData->setCurrentItem(yearNode->child(month - 1));
}

// The year selector shows the year held again after a year failed to open.
void TForm1::returnToHeldYear()
{
    const int held = m_year->year();
    if (held != 0 && SEyear->value() != held) {
        const QSignalBlocker blocker(SEyear);
        SEyear->setValue(held);
    }
}

void TForm1::ButtonsEn()
{
    Bsave->setEnabled(true);
    Bexport->setEnabled(true);
    Badd->setEnabled(true);
    Bdel->setEnabled(true);
    LabelSearch->setEnabled(true);
    Esearch->setEnabled(true);
}

void TForm1::BsaveClick()
{
    if (m_year->saving())
        return;
    if (m_delivery->running()) {
        m_dialogs.message(Dialogs::Kind::Plain,
                          QStringLiteral("Предаването на данните в сървъра още не е завършило. "
                                         "Запазете отново, когато то приключи."));
        return;
    }
    const std::optional<QString> name = checkedDataFileName();
    if (!name)
        return;
    Bsave->setEnabled(false);
    m_saveUnderWay = {currentRow().value_or(0), *name};
    m_year->startSave(*name);
}

// The local half's end: the grid in the saved order, then the delivery.
void TForm1::yearSaved(const SaveResult& written)
{
    if (!written.ok) {
        m_dialogs.message(Dialogs::Kind::Error, written.error);
        return;
    }
    SGRefresh(GridRow::numbered(m_saveUnderWay.row));
    if (!written.notice.isEmpty())
        m_dialogs.message(Dialogs::Kind::Warning, written.notice);
    deliverDataFile(m_saveUnderWay.fileName);
}

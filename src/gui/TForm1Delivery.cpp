// The delivery that follows a save, as the window shows it: the progress box
// while it runs, a message box with its result.
#include "gui/TForm1.h"

#include "delivery/Delivery.h"
#include "delivery/TransferReadOut.h"
#include "gui/Dialogs.h"
#include "gui/ProgressBox.h"
#include "gui/SettingsPanel.h"
#include "settings/SettingsStore.h"

#include <QPushButton>

void TForm1::deliverDataFile(const QString& dataFile)
{
    m_delivery->start(dataFile, PanelSetings->values());
}

void TForm1::deliveryConnecting(qint32 archiveSize)
{
    GBsave->begin(QStringLiteral("Моля почакайте. Данните се предават в сървъра."), archiveSize);
}

void TForm1::Timer1Timer(qint32 bytesSent)
{
    GBsave->setValue(gaugePosition(bytesSent, GBsave->maximum()));
}

void TForm1::deliveryFinished(const DeliveryResult& result)
{
    // A transfer's box goes before its result is told; a failure before the
    // transfer is told with the box still up.
    if (result.step == DeliveryResult::Step::Transfer)
        GBsave->end();
    tellDeliveryResult(result);
    GBsave->end();
    Bsave->setEnabled(true);
}

void TForm1::tellDeliveryResult(const DeliveryResult& result)
{
    if (result.ok) {
        m_dialogs.message(Dialogs::Kind::Information, result.text);
        return;
    }
    if (result.step == DeliveryResult::Step::Archive) {
        m_dialogs.message(Dialogs::Kind::Error, result.cause);
        m_dialogs.message(Dialogs::Kind::Plain, result.text);
        return;
    }
    m_dialogs.message(Dialogs::Kind::Error, result.text);
}

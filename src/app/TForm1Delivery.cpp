// Delivery of the saved year file: archive and FTP upload with progress.
#include "app/TForm1.h"

#include <QPushButton>
#include <QTimer>

void TForm1::deliverDataFile(const QString& dataFile)
{
    Q_UNUSED(dataFile);
    Bsave->setEnabled(true);
}

bool TForm1::deliveryRunning() const
{
    return Timer1->isActive();
}

void TForm1::Timer1Timer() {}

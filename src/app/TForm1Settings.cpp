// The settings in force: their load at creation, the settings panel and its prompt.
#include "app/TForm1.h"

#include "utils/Dialogs.h"

#include <QLineEdit>

void TForm1::loadSettings() {}
void TForm1::BsetSaveClick() {}
void TForm1::BsetCancelClick() {}
void TForm1::ImageSetClick() {}

std::optional<QString> TForm1::checkedDataFileName()
{
    return dataFileName();
}

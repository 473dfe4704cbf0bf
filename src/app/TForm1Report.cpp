// Export of the listed faults as a report workbook.
#include "app/TForm1.h"

void TForm1::BexportClick() {}

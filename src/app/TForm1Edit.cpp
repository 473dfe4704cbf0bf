// The fault detail panel: adding, changing and deleting faults.
#include "app/TForm1.h"

void TForm1::BaddClick() {}
void TForm1::SGDataDblClick() {}
void TForm1::btn_SaveClick() {}
void TForm1::btn_closeClick() {}
void TForm1::BdelClick() {}

// The single-instance hand-off and the running instance's answer to it.
#include "app/TForm1.h"

bool TForm1::handOffToRunningInstance()
{
    return false;
}

void TForm1::FormKeyPress(int key)
{
    Q_UNUSED(key);
}

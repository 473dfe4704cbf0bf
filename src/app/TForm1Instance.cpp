// The running instance's answer to a second start.
#include "app/TForm1.h"

void TForm1::FormKeyPress(int key)
{
    Q_UNUSED(key);
}

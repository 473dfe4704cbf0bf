// Printing the listed faults, and their PDF.
#include "gui/TForm1.h"

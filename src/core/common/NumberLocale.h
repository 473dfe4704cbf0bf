#pragma once

// The C runtime writes numbers ("%g", "%f") and reads them (strtod) by the
// LC_NUMERIC of the process, which Qt takes from the environment when the
// application object is made: under bg_BG.UTF-8 with a decimal comma. The
// workbook library writes every number of a workbook that way, and a file's
// numbers must read the same on any machine. Called once the application
// object exists, this puts LC_NUMERIC back to "C" for the whole process; the
// other categories (the collation, the character set) stay the user's, and
// the numbers the window shows are formatted by Qt, which never asks the C
// runtime.
void keepNumbersInCLocale();

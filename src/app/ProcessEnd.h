#pragma once

// Ends the process with `code` once main() has let go of everything: every
// window, the application object, every file. Elsewhere than on Windows it
// only returns the code for main() to return.
int endProcess(int code);

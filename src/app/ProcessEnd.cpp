#include "app/ProcessEnd.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

int endProcess(int code)
{
#ifdef Q_OS_WIN
    // The process ends here, before the DLLs are unloaded. MinGW's C++
    // runtime destroys the main thread's thread_local objects only as its
    // own DLL is unloaded, after ExitProcess has ended every other thread;
    // Qt keeps its animation timer in one (the Windows style animates the
    // progress bar, as a save and upload shows it), and its destructor then
    // waits for good: the window was gone and the process never ended.
    // Everything of ours is closed and written by now.
    TerminateProcess(GetCurrentProcess(), UINT(code));
#endif
    return code;
}

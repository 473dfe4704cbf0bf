#pragma once

#include <QtGlobal>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// Whether a file's permission bits keep this process out: not when it runs
// as root, and never on Windows, where Qt's permissions are at most the
// read-only attribute and a folder's bits stop no one.
inline bool permissionBitsBind()
{
#ifdef Q_OS_UNIX
    return ::geteuid() != 0;
#else
    return false;
#endif
}

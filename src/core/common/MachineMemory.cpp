#include "common/MachineMemory.h"

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

qint64 usableMemoryBytes()
{
    MEMORYSTATUSEX status;
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    return qint64(std::min(status.ullTotalPhys, status.ullTotalVirtual));
}

#else

namespace {

// A resource limit in bytes; 0 when there is none.
qint64 limitOf(int resource)
{
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return qint64(std::min<rlim_t>(limit.rlim_cur, rlim_t(1) << 62));
}

} // namespace

qint64 usableMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    qint64 usable = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA})
        if (const qint64 limit = limitOf(resource); limit > 0)
            usable = usable > 0 ? std::min(usable, limit) : limit;
    return usable;
}

#endif

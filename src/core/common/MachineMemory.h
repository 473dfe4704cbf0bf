#pragma once

#include <QtGlobal>

// The memory this process may use at most: the machine's physical memory, or
// less when a limit is set on the process (its address space or its data,
// as `ulimit -v` and `ulimit -d` set them; on Windows, a 32-bit address
// space). 0 when none of it can be learnt.
qint64 usableMemoryBytes();

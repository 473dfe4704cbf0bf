#pragma once

#include <QtGlobal>

// Keeps large blocks of memory that the program frees for its next use,
// instead of giving them back to the system at once. A heading sort, an
// export or a listing of a year of 100,000 faults each takes tens of
// megabytes for a moment; handed back and taken anew, every page of them
// costs a page fault on its first touch, about a quarter of a heading sort.
// Called once, at the start of the process.
void keepFreedMemoryForReuse();

// Makes the next `bytes` of small blocks that the program takes come from
// memory that is already present: the pages are made present in one call
// instead of one page fault at a time on their first touch. Reading a year
// of 100,000 faults makes as many small blocks, and those faults were most
// of its time. Does nothing where the system cannot do so.
void prepareHeapFor(qint64 bytes);

// Gives the memory that the heap holds free back to the system, the freed
// pages inside it too. For the end of a long step whose passing blocks
// (each unit's archive, the figures' lists) the heap would otherwise keep,
// cut in pieces among the blocks that stay.
void giveBackFreedMemory();

#pragma once

// Keeps large blocks of memory that the program frees for its next use,
// instead of giving them back to the system at once. A heading sort, an
// export or a listing of a year of 100,000 faults each takes tens of
// megabytes for a moment; handed back and taken anew, every page of them
// costs a page fault on its first touch, about a quarter of a heading sort.
// Called once, at the start of the process.
void keepFreedMemoryForReuse();

#pragma once

#include "records/RecordCodec.h"

// Record lines of a year as duty staff write them: Bulgarian texts with some
// Latin words, capitals and two-line entries, about one fault in fifteen still
// open, in the random order of a year's additions; about 217 bytes a fault.
// The same count, year and seed always give the same lines.
RecordList generateFaults(int count, int year, unsigned seed = 20240131);

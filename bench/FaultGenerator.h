#pragma once

#include "records/RecordCodec.h"

// Record lines of a year with realistic Bulgarian texts, in random order, as
// duty staff would have added them over the year. Deterministic for a seed.
RecordList generateFaults(int count, int year, unsigned seed = 1);

#pragma once

#include <QString>

// A count as the window shows it: from five digits on in groups of three,
// parted by a no-break space, as Bulgarian writes them ("149 443"; "6755").
QString groupedCount(qint64 count);

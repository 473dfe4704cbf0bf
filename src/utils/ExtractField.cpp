/*
 * Returns fields First to First + Count - 1, counted from 1, without the closing delimiter: 2 and
 * 1 on "a^b^c^" collect "b^" and give "b".
 */
#include "utils/ExtractField.h"

QByteArray ExtractField(QByteArrayView s, int First, int Count, char Delim)
{
    QByteArray result;
    // Summed as long long, so a Count near INT_MAX cannot overflow.
    const long long last = static_cast<long long>(First) + Count - 1;
    long long counter = 1;
    for (char c : s) {
        if (First <= counter && counter <= last)
            result.append(c);
        if (c == Delim)
            ++counter;
        if (counter > last)
            break;
    }
    if (!result.isEmpty())
        result.chop(1);
    return result;
}

#include "common/ExtractField.h"

QByteArray ExtractField(QByteArrayView s, int First, int Count, char Delim)
{
    // Fields First..First+Count-1, each with its closing delimiter, taken as
    // one piece; the last character taken is then dropped.
    const long long last = static_cast<long long>(First) + Count - 1;
    if (Count < 1 || last < 1)
        return {};
    long long counter = 1;
    qsizetype begin = -1;
    qsizetype end = s.size();
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (begin < 0 && counter >= First)
            begin = i;
        if (s[i] == Delim && ++counter > last) {
            end = i + 1;
            break;
        }
    }
    if (begin < 0 || end <= begin)
        return {};
    return s.sliced(begin, end - begin - 1).toByteArray();
}

#pragma once

#include <algorithm>
#include <cstring>

// The first byte c in [from, end), or end when there is none.
inline const char* findByte(const char* from, const char* end, char c)
{
    const void* found = std::memchr(from, c, size_t(end - from));
    return found ? static_cast<const char*>(found) : end;
}

// Finds where the lines of a text end, a line ending at CR LF, CR or LF. The
// next CR and the next LF are each looked for again only once passed, so a
// text is read once however its lines are broken.
class LineEndFinder final {
public:
    explicit LineEndFinder(const char* end) : m_end(end) {}

    // The CR or LF that ends the line starting at `at`, or the text's end.
    const char* lineEnd(const char* at)
    {
        if (m_nextCr != m_end && m_nextCr < at)
            m_nextCr = findByte(at, m_end, '\r');
        if (m_nextLf != m_end && m_nextLf < at)
            m_nextLf = findByte(at, m_end, '\n');
        return std::min(m_nextCr, m_nextLf);
    }

    // Where the line after the one ending at `lineEnd` starts: past a CR LF
    // as one break. `lineEnd` is a break, not the text's end.
    const char* nextLine(const char* lineEnd) const
    {
        const char* at = lineEnd + 1;
        if (*lineEnd == '\r' && at < m_end && *at == '\n')
            ++at;
        return at;
    }

private:
    const char* m_end;
    const char* m_nextCr = nullptr;
    const char* m_nextLf = nullptr;
};

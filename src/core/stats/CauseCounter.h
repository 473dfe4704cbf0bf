#pragma once

#include "stats/FaultMoments.h"
#include "stats/YearStatistics.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

// Distinct byte strings, numbered from 0 in the order first added; their
// bytes are kept, one after another.
class DistinctBytes final {
public:
    struct Added {
        int number = 0;
        bool isNew = false;
    };
    Added add(QByteArrayView bytes);
    QByteArrayView at(int number) const;
    int size() const { return int(m_entries.size()); }

private:
    struct Slot {
        quint64 hash = 0;
        qint32 number = -1; // -1: the slot is free
    };
    struct Entry {
        qsizetype offset = 0; // in m_bytes
        qsizetype size = 0;
    };
    void grow();

    std::vector<Slot> m_slots; // open addressing, a power of two long
    std::vector<Entry> m_entries;
    QByteArray m_bytes;
};

// Counts the causes of a year's faults, and the repair times of each, for
// the most frequent causes. Causes are compared without regard to letter
// case, with line breaks and runs of spaces as one space; a cause of spaces
// alone is none.
//
// A year holds a few spellings many times over: each spelling is looked up
// by its bytes as they stand, and spaced and folded only when first met. The
// repair times are kept in the order they come, with their cause, and
// gathered for the few causes shown.
class CauseCounter final {
public:
    void add(QByteArrayView cause, std::optional<Minutes> repairTime);
    // The other's causes counted after these: a cause both hold keeps the
    // text first written here.
    void merge(const CauseCounter& other);
    // The `count` most frequent causes; of equal counts, the first in the
    // alphabet first. Each is shown as first written.
    std::vector<CauseFigures> top(int count) const;

private:
    static constexpr int NoCause = -1;
    struct Timed {
        qint32 cause = 0;
        Minutes time = 0;
    };
    // The cause of a spelling first met, or NoCause.
    int causeOf(QByteArrayView spelling);
    // The cause of a key, numbered anew with its first spelling when new.
    int causeOfKey(QByteArrayView key, int firstSpelling);

    DistinctBytes m_spellings;
    std::vector<int> m_causeOfSpelling;
    DistinctBytes m_keys;             // the causes spaced and folded, a cause a number
    std::vector<int> m_firstSpelling; // of each cause: as first written
    std::vector<int> m_causeCount;
    std::vector<Timed> m_timed;
    QByteArray m_spaced;
    QByteArray m_folded;
};

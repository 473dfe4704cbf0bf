#pragma once

#include "stats/FaultMoments.h"
#include "stats/YearStatistics.h"

#include <QByteArrayView>
#include <optional>
#include <vector>

// Distinct texts, numbered from 0 in the order first added, kept as views
// into the bytes they were added from. Two texts are the same when `same`
// says so, and then their hashes must be equal.
class DistinctViews final {
public:
    struct Added {
        int number = 0;
        bool isNew = false;
    };
    // Defined where it is used, so that `same`, asked of every fault, is
    // called inline.
    template <typename Same> Added add(QByteArrayView text, quint64 hash, Same same);
    QByteArrayView at(int number) const { return m_views[size_t(number)]; }
    quint64 hashAt(int number) const { return m_hashes[size_t(number)]; }
    int size() const { return int(m_views.size()); }

private:
    struct Slot {
        quint64 hash = 0;
        qint32 number = -1; // -1: the slot is free
    };
    void grow();

    std::vector<Slot> m_slots; // open addressing, a power of two long
    std::vector<QByteArrayView> m_views;
    std::vector<quint64> m_hashes;
};

// Counts the causes of a year's faults, and the repair times of each, for
// the most frequent causes. Causes are compared without regard to letter
// case, with line breaks and runs of spaces as one space; a cause of spaces
// alone is none.
//
// A year holds a few spellings many times over: each spelling is looked up
// by its bytes as they stand, and compared as a cause only when first met.
// Nothing is copied: the counter keeps views into the lines' causes, so the
// lines must outlive it (and the other counter's lines, once merged). The
// repair times are kept in the order they come, with their cause, and
// gathered for the few causes shown.
class CauseCounter final {
public:
    // Room for the repair times of this many faults to come.
    void reserve(qsizetype faults) { m_timed.reserve(m_timed.size() + size_t(faults)); }
    void add(QByteArrayView cause, std::optional<Minutes> repairTime);
    // The other's causes counted after these: a cause both hold keeps the
    // text first written here.
    void merge(const CauseCounter& other);
    // The `count` most frequent causes; of equal counts, the first in the
    // alphabet first. Each is shown as first written.
    std::vector<CauseFigures> top(int count) const;

private:
    static constexpr int NoCause = -1;
    // The cause of a spelling first met, or NoCause.
    int causeOf(QByteArrayView spelling);
    void countTime(int cause, Minutes time);

    DistinctViews m_spellings;
    std::vector<int> m_causeOfSpelling;
    DistinctViews m_causes; // a cause by the spelling it was first written in
    std::vector<int> m_causeCount;
    std::vector<quint64> m_timed; // a repair time and its cause, in one word
};

#pragma once

#include <algorithm>

// The row of the grid that becomes current when the grid is loaded.
struct GridRow {
    enum class Kind {
        LastFilled, // the last row that shows a fault, else the first row
        Numbered,   // row `number` (from 0), or the nearest row there is
    };
    Kind kind = Kind::LastFilled;
    int number = 0;

    static GridRow lastFilled() { return {Kind::LastFilled, 0}; }
    static GridRow numbered(int number) { return {Kind::Numbered, number}; }

    // The row in a grid of rowCount rows (at least one) whose first `filled`
    // rows show faults.
    int in(int filled, int rowCount) const
    {
        if (kind == Kind::LastFilled)
            return filled > 0 ? filled - 1 : 0;
        return std::clamp(number, 0, rowCount - 1);
    }
};

#pragma once
// "Today" fixed to a date for as long as the guard lives.
#include "common/Clock.h"

class FixedToday final {
public:
    explicit FixedToday(QDate date) { Clock::setFixedToday(date); }
    ~FixedToday() { Clock::setFixedToday(std::nullopt); }
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;
};

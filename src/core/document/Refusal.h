#pragma once

#include "document/Notice.h"

#include <optional>

// Why a step may not start now; no notice when it is already under way and
// nothing needs saying. A step that may start gives none (std::nullopt).
struct Refusal {
    std::optional<Notice> notice;
};

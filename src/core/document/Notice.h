#pragma once

#include <QString>

// What the user is to be told: the kind of box and its text.
struct Notice {
    enum class Kind {
        Plain,       // the program's title as caption, no icon
        Information, // information icon
        Warning,     // warning icon
        Error,       // error icon
    };
    Kind kind = Kind::Plain;
    QString text;

    friend bool operator==(const Notice&, const Notice&) = default;
};

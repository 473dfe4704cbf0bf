#pragma once

#include <QString>
#include <utility>

// How a step of the core ended. Every step's result is an Outcome, or is made
// of one and adds what is its own (the merge a save brought in, the step a
// delivery ended at), so that each is asked the same way: ok(), and message
// for what the user is told.
struct Outcome {
    bool failed = false;
    // What the user is told (Bulgarian): why the step failed, naming the
    // file and the system's reason where there is one. Empty when it did not
    // fail, unless the step tells of its success too.
    QString message;

    Outcome() = default;
    static Outcome success() { return {}; }
    static Outcome failure(QString message) { return Outcome(true, std::move(message)); }

    bool ok() const { return !failed; }
    void fail(QString why)
    {
        failed = true;
        message = std::move(why);
    }

private:
    // Made by name only: a brace list of a flag and a text reads too easily
    // the wrong way round.
    Outcome(bool failed, QString message) : failed(failed), message(std::move(message)) {}
};

// How reading a file ended: read, not there, or not readable.
enum class ReadOutcome { Read, Missing, Failed };

#pragma once
// The program started in this process as main.cpp starts it: the start
// decision first (cleanup switch, hand-off), then, when it opens one, the
// window, with the keys of later starts forwarded to it.
#include "app/SingleInstance.h"
#include "app/StartUp.h"
#include "gui/TForm1.h"
#include "support/ScriptedDialogs.h"

#include <memory>

struct StartedProgram {
    explicit StartedProgram(const QStringList& arguments = {})
        : decision(decideStart(arguments, instance, QStringLiteral("TForm1"), TForm1::title()))
    {
        if (decision != StartDecision::OpenWindow)
            return;
        window = std::make_unique<TForm1>(dialogs);
        forwardStartKeys(instance, *window);
    }

    ScriptedDialogs dialogs;
    InstanceServer instance;
    const StartDecision decision;
    std::unique_ptr<TForm1> window; // null when the start ended without one
};

#pragma once

#include <QStringList>
#include <optional>

class InstanceServer;
class QWidget;

// What a start of the program does before any window exists.

// True for a first argument of exactly "-u" or "u": the program deletes the
// registry copy of the settings and ends without a window.
bool isCleanupSwitch(const QStringList& arguments);

// The folder of the centre's window for "--centre [DIR]" as the first
// argument: DIR, or the working directory when it is omitted; nullopt when
// the program starts as the unit's window.
std::optional<QString> centreFolderArgument(const QStringList& arguments);

// Enters the data folder, where the unit's files live. On Linux the
// launcher `quendar` starts the program there (~/Quendar, or
// $QUENDAR_DATA_DIR), and the program keeps to its working directory. On
// Windows, started from the Start menu, the program enters it itself:
// $QUENDAR_DATA_DIR when set, else "Quendar" in the user's Documents, made
// at the first start (the profile's folders are the user's own by their
// access lists, as ~/Quendar is by its owner-only rights). nullopt once the
// working directory is the data folder, else the message for the user.
std::optional<QString> enterDataFolder();

enum class StartDecision {
    CleanedUp, // the cleanup switch: the registry copy is deleted, the program ends
    HandedOff, // another instance runs and was sent an Escape; the program ends
    OpenWindow // this is the one instance: `instance` listens for later starts
};

// The cleanup switch first, so that "-u" never reaches a running instance;
// then the hand-off to the instance whose main window has windowClass and title.
StartDecision decideStart(const QStringList& arguments, InstanceServer& instance,
                          const QString& windowClass, const QString& title);

// The Escape that a later start sends goes where a key typed into the window
// goes: to its focused widget, else the window itself.
void forwardStartKeys(InstanceServer& instance, QWidget& window);

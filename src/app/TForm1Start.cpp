#include "app/TForm1.h"

#include "settings/RegistrySettings.h"

// The first steps of creation, before the window is made: the cleanup switch
// first, so that "-u" never reaches a running instance, then the hand-off.
bool TForm1::handleStartSwitches(const QStringList& arguments)
{
    if (isCleanupSwitch(arguments)) {
        DeleteRegistrySettings();
        return true;
    }
    return handOffToRunningInstance();
}

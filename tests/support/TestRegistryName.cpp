// Linked into every test program: before main() it names the settings copy
// after the test (see registryCopyName()), in its own environment and so in
// that of every program it starts. No test, nor a program it starts, ever
// reads or writes the user's own copy, whether CTest started it or not.
#include "settings/RegistrySettings.h"

#include <QtGlobal>

namespace {

[[maybe_unused]] const bool NamedForTheTest = [] {
    return qputenv(TestRegistryNameVariable,
                   QByteArrayLiteral("Kestravon-Test-" QUENDAR_TEST_NAME));
}();

} // namespace

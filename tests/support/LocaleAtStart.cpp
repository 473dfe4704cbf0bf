// Linked into every test: the locale it runs under, and the start-up that
// the program's main makes after its application object, so that a test
// runs as the program does.
//
// The tests run under the users' locale, bg_BG.UTF-8 (tests/CMakeLists.txt);
// QUENDAR_TEST_LOCALE, when set, names another for a whole pass (scripts/
// test.sh runs the tests once more under C.UTF-8). A locale that is not
// installed stops the test at once: the C library would otherwise quietly
// run it in "C".
#include "common/NumberLocale.h"

#include <QCoreApplication>
#include <clocale>
#include <string>

namespace {

void requireTheLocaleOfTheEnvironment()
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, ""))
        qFatal("The locale of the environment (LC_ALL=%s, LANG=%s) is not installed; "
               "scripts/install-deps.sh makes bg_BG.UTF-8",
               qgetenv("LC_ALL").constData(), qgetenv("LANG").constData());
    std::setlocale(LC_ALL, before.c_str());
}

// Before main, so that Qt, the C library and every program a test starts
// (openpyxl, LibreOffice) find the locale in the environment; a test with
// no application object checks it too.
const bool localeOfThePass = [] {
    const QByteArray locale = qgetenv("QUENDAR_TEST_LOCALE");
    if (!locale.isEmpty()) {
        qputenv("LANG", locale);
        qputenv("LC_ALL", locale);
    }
    requireTheLocaleOfTheEnvironment();
    return true;
}();

} // namespace

Q_COREAPP_STARTUP_FUNCTION(keepNumbersInCLocale)

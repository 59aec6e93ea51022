/*
 * Runs the three export suites in one program under a single QApplication and picks one suite when
 * its name is the first argument. Any suite failure makes the process exit with 1.
 */
#include "testsuites.h"

#include <QApplication>

#include <cstring>

// Runs every suite; "test_export SuiteName [QtTest options]" runs that suite alone.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    struct Suite
    {
        const char *name;
        int (*run)(int, char **);
    };
    const Suite suites[] = {
        {"TestSheetLayout", runSheetLayoutTests},
        {"TestExcelEngine", runExcelEngineTests},
        {"TestSaveActions", runSaveActionTests},
    };
    for (const Suite &suite : suites) {
        if (argc > 1 && std::strcmp(argv[1], suite.name) == 0) {
            // The program name takes the suite name's slot, so the suite sees the program name as
            // argv[0] followed by only the QtTest options.
            argv[1] = argv[0];
            return suite.run(argc - 1, argv + 1) == 0 ? 0 : 1;
        }
    }
    // The suites' return values are added up.
    int failures = 0;
    for (const Suite &suite : suites)
        failures += suite.run(argc, argv);
    return failures == 0 ? 0 : 1;
}

#pragma once

#include <QObject>

#include <functional>

// The workspace tests are several QtTest classes in one executable; each registers itself here
// and main() runs them in turn. Set UVM_TEST_CLASS to run one class only (its functions may then
// be named on the command line as usual).
namespace WorkspaceTests {
int registerTest(const char *name, std::function<QObject *()> factory);
}

#define WORKSPACE_TEST(Class)                                                                      \
    static const int registered##Class =                                                           \
        WorkspaceTests::registerTest(#Class, [] { return static_cast<QObject *>(new Class); });

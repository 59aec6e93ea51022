#include "workspacetests.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<QByteArray, std::function<QObject *()>>> &registry()
{
    static std::vector<std::pair<QByteArray, std::function<QObject *()>>> tests;
    return tests;
}
} // namespace

int WorkspaceTests::registerTest(const char *name, std::function<QObject *()> factory)
{
    registry().emplace_back(name, std::move(factory));
    return int(registry().size());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Boxes go to standard error rather than waiting for a click if a test forgets to record them.
    qputenv("UVM_NONINTERACTIVE", "1");
    const QByteArray only = qgetenv("UVM_TEST_CLASS");
    int failed = 0;
    for (const auto &[name, factory] : registry()) {
        if (!only.isEmpty() && name != only)
            continue;
        std::unique_ptr<QObject> test(factory());
        failed += QTest::qExec(test.get(), only.isEmpty() ? 1 : argc, argv) != 0;
    }
    return failed;
}

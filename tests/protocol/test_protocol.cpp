#include <QCoreApplication>
#include <QTest>

#include <memory>

QObject *createCommandTests();
QObject *createCurveStreamTests();
QObject *createEndToEndTests();

// One executable for the protocol module; each test class runs in turn.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (auto create : {createCommandTests, createCurveStreamTests, createEndToEndTests}) {
        std::unique_ptr<QObject> tests(create());
        failed += QTest::qExec(tests.get(), argc, argv);
    }
    return failed;
}

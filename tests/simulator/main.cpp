/*
 * Runs the QtTest classes of the simulator in one process. Each factory makes one test object. The
 * command line is split into options and test-function names. Each class is then run by
 * QTest::qExec with all the options and only the names it declares. A class is skipped when names
 * were given and none of them are its own. The exit code is 1 if any class reported failures,
 * otherwise 0.
 */
#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

#include <memory>
#include <vector>

QObject *createTestInstrumentModel();
QObject *createTestSimulatedPlatform();
QObject *createTestUvmeterSim();

namespace {

// Looks only at methods from methodOffset on, so QObject's own slots such as deleteLater never
// count as test functions.
bool hasTestFunction(const QObject &test, const QByteArray &name)
{
    const QMetaObject *meta = test.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == name)
            return true;
    }
    return false;
}

} // namespace

// One executable for the simulator: the model, the in-process adapter and uvmeter-sim. Test
// functions named on the command line (optionally with their tag after a colon) run in the
// class that has them; options go to every class.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<QObject>> tests;
    tests.emplace_back(createTestInstrumentModel());
    tests.emplace_back(createTestSimulatedPlatform());
    tests.emplace_back(createTestUvmeterSim());

    // These options take a value, which is kept with them so it is not read as a function name.
    static const QList<QByteArray> optionsWithValue = {"-o", "-maxwarnings", "-eventdelay",
                                                       "-keydelay", "-mousedelay"};
    QList<QByteArray> options, functions;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith('-')) {
            options.append(argument);
            if (optionsWithValue.contains(argument) && i + 1 < argc)
                options.append(QByteArray(argv[++i]));
        } else {
            functions.append(argument);
        }
    }

    int failures = 0;
    for (const auto &test : tests) {
        QList<QByteArray> mine;
        for (const QByteArray &function : functions) {
            // A name like "faultSpecs:plain" is matched by the part before the colon.
            if (hasTestFunction(*test, function.split(':').first()))
                mine.append(function);
        }
        if (!functions.isEmpty() && mine.isEmpty())
            continue;
        QList<QByteArray> arguments = {QByteArray(argv[0])};
        arguments += options;
        arguments += mine;
        // The pointers point into the QByteArrays in arguments, which must outlive the qExec call.
        std::vector<char *> pointers;
        for (QByteArray &argument : arguments)
            pointers.push_back(argument.data());
        failures += QTest::qExec(test.get(), int(pointers.size()), pointers.data());
    }
    return failures == 0 ? 0 : 1;
}

#include <QCoreApplication>

int runInstrumentModelTests(int argc, char **argv);
int runSimulatedPlatformTests(int argc, char **argv);
int runUvmeterSimTests(int argc, char **argv);

// One executable for the simulator: the model, the in-process adapter and uvmeter-sim.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failures = runInstrumentModelTests(argc, argv);
    failures += runSimulatedPlatformTests(argc, argv);
    failures += runUvmeterSimTests(argc, argv);
    return failures == 0 ? 0 : 1;
}

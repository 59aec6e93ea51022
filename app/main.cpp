/*
 * Builds the application, then either wakes the running copy or runs the first copy's start-up and
 * event loop.
 */
#include "singleinstance.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SingleInstance instance;
    if (instance.isRunning())
        return Startup::runSecondCopy(instance);
    return Startup::runFirstCopy(app, instance);
}

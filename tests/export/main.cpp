#include "testsuites.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runSheetLayoutTests(argc, argv);
    failures += runExcelEngineTests(argc, argv);
    failures += runSaveActionTests(argc, argv);
    return failures == 0 ? 0 : 1;
}

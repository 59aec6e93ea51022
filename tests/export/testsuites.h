#pragma once

// The export's test suites, run one after the other by main().
int runSheetLayoutTests(int argc, char **argv);
int runExcelEngineTests(int argc, char **argv);
int runSaveActionTests(int argc, char **argv);

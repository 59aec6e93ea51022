#pragma once

#include <QString>

// The size-dependent style rules the main window puts on top of the application style sheet.
QString scaledStyleRules();

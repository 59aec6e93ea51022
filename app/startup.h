#pragma once

#include <QString>

class QApplication;
class SingleInstance;

// The steps of the program's start-up, apart so that tests can run them one by one.
namespace Startup {

inline constexpr const char *wakeUpMessage = "active!!!!!";
inline constexpr int wakeUpTimeoutMs = 5000;

// A second copy wakes the first and tells the user; returns the exit status.
int runSecondCopy(SingleInstance &instance);

// Loads the style sheet from resourcePath, builds the palette from its colour at index 20 and
// applies both. Without the resource the platform's look stays. Returns whether it applied.
bool applyStyleSheet(QApplication &app, const QString &resourcePath);

// The application font, with substitutes that carry Chinese glyphs on Linux.
void applyFont(QApplication &app);

// The whole start-up of the first copy; returns the event loop's exit status.
int runFirstCopy(QApplication &app, SingleInstance &instance);

} // namespace Startup

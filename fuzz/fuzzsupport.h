#pragma once

#include <QByteArray>

// What every fuzz target shares. Fuzzer thread only.
namespace FuzzSupport {

// Silences the Qt debug and warning output: the link logs every failed read, and a fuzzer
// makes millions.
// Call once, from LLVMFuzzerInitialize.
void quietQt();

// Aborts with the message when a property of the code under test does not hold, so that the
// fuzzer records the input as a crash.
void check(bool condition, const char *what);

// The bytes as a QByteArray, without copying them (valid while data lives).
QByteArray view(const quint8 *data, size_t size);

} // namespace FuzzSupport

#pragma once

#include <QByteArray>
#include <QString>

// The device table of the workspace tests: meter number 2100 + n for page profile n (0..6, as in
// the shipped table and the simulator), plus 2107 for profile 7, which the page does not know.
// Odd profiles hide the branding, even ones show it.
namespace TestTable {
inline QByteArray text()
{
    QByteArray table;
    for (int n = 0; n <= 7; ++n)
        table +=
            QStringLiteral("[Device%1]\nMeterNo=%2\nModel=Model-%3\nUIIndex=%3\nIsBrightwell=%4\n")
                .arg(n + 1)
                .arg(2100 + n)
                .arg(n)
                .arg(n % 2 ? 1 : 0)
                .toUtf8();
    return table;
}
} // namespace TestTable

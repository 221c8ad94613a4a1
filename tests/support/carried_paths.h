#pragma once

#include <QString>

// A test run as another account (tests/commands/sudo_test_account.sh run
// --carry PATH VARIABLE) cannot count on entering the build or source tree,
// so what it needs travels with it: VARIABLE names the copy of PATH.
inline QString carriedPath(const char *variable, const QString &inTree)
{
    const QString carried = qEnvironmentVariable(variable);
    return carried.isEmpty() ? inTree : carried;
}

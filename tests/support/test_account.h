#pragma once

#include <QString>
#include <cstring>

// Tests that run as the throwaway account (tests/commands/sudo_test_account.sh
// run ... PROGRAM -asaccount) use its known password with the real sudo.
namespace testaccount {

// The same text stands in sudo_test_account.sh.
inline const QString password = QStringLiteral("Kn0wn pass & \"quotes\" $HOME `x`");

// Takes "-asaccount" out of the arguments; true when it was there.
inline bool takeFlag(int &argc, char **argv)
{
    bool found = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-asaccount") == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return found;
}

} // namespace testaccount

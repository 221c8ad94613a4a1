/*
 * Escapes text one byte at a time for a shell command line: a control byte becomes an octal ANSI-C
 * quoted word, and a special character or an expansion-starting "#" or "~" gets a backslash.
 */
#include "shell_escape.h"

namespace {
constexpr char specialChars[] = "!?&*@$|\\:;{}<>()[]`'\" ";

bool isSpecial(char c)
{
    for (const char *p = specialChars; *p; ++p)
        if (*p == c)
            return true;
    return false;
}

bool isControl(unsigned char c)
{
    return (c >= 1 && c < 32) || c == 127;
}

// "~" is expanded at the start of a word and, in words that look like
// assignments, right after "=".
bool startsExpansion(const QByteArray &text, qsizetype i)
{
    const char c = text.at(i);
    if (c == '#')
        return i == 0;
    if (c == '~')
        return i == 0 || text.at(i - 1) == '=';
    return false;
}
} // namespace

QByteArray EscapeShellChars(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        const auto u = static_cast<unsigned char>(c);
        if (isControl(u)) {
            char octal[8];
            // A line feed (10) becomes $'\012', seven characters, so the eight-byte buffer also
            // holds the terminating zero.
            qsnprintf(octal, sizeof octal, "$'\\%03o'", u);
            out += octal;
            continue;
        }
        if (isSpecial(c) || startsExpansion(text, i))
            out += '\\';
        out += c;
    }
    return out;
}

QString EscapeShellChars(const QString &text)
{
    // Bytes 128 and above are neither control nor special, so UTF-8 sequences pass through whole
    // and decode back the same.
    return QString::fromUtf8(EscapeShellChars(text.toUtf8()));
}

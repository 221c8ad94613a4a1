#pragma once

#include <QByteArray>
#include <QString>

// Makes a file path or archive entry name safe to stand as one word in a
// "bash -c" command text. Each of the shell's 22 special characters gets one
// backslash. Control bytes, which a backslash cannot protect (a backslash
// before a line feed is a line continuation), become $'\ooo' words, and a "#"
// or "~" that would start a comment or a tilde expansion gets a backslash.
QByteArray EscapeShellChars(const QByteArray &text);
QString EscapeShellChars(const QString &text);

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs one outside tool to its end and keeps what it said. Tools are looked
// up on the search path and in the sbin folders, which a user's PATH may lack.
struct ToolResult
{
    bool started = false;
    bool finished = false;     // false when it crashed or ran past its time
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    bool succeeded() const { return started && finished && exitCode == 0; }
    // The tool's error text, or why it could not run; for messages.
    QString failureText() const;
};

class ToolRunner
{
public:
    static QString locate(const QString &program);
    static bool exists(const QString &program) { return !locate(program).isEmpty(); }

    // input is written to the tool's standard input, which is then closed.
    static ToolResult run(const QString &program, const QStringList &arguments,
                          const QByteArray &input = {}, int timeoutMs = 120000);
};

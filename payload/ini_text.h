#pragma once

#include <QString>
#include <QStringList>

namespace payload {

// An INI text as the payload settings use it: "[Section]" headers,
// "key=value" entries, ";" comments; section and key names match without
// regard to letter case; lines, keys and values are stripped of blanks and
// control characters at both ends; a byte-order mark is ignored. The text is
// kept line by line, so writing a value leaves every other line as it was.
class IniText
{
public:
    IniText() = default;
    static IniText parse(const QString &text);

    // The first entry of that name in the first section of that name that
    // has it; fallback when there is none.
    QString value(const QString &section, const QString &key, const QString &fallback = QString()) const;
    bool contains(const QString &section, const QString &key) const;

    // Replaces the first such entry and drops later ones; adds the entry at
    // the end of the section, or a new section at the end, when missing.
    void setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);

    // Every line is blank, a comment, a section header or an entry.
    bool isWellFormed() const;

    // The lines joined by line feeds, with a line feed after the last.
    QString toText() const;

private:
    struct Entry
    {
        qsizetype line;
        QString key;
        QString value;
    };
    QList<Entry> entries(const QString &section) const;

    QStringList lines;
};

// Strips blanks and control characters from both ends.
QString trimIni(const QString &s);

} // namespace payload

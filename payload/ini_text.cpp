/*
 * Keeps an INI text as its original lines and answers each query by re-parsing those lines, so an
 * edit touches only the lines it names. parse() splits the text into lines, and parseLine
 * classifies one trimmed line. entries() walks the lines, tracking whether the latest header
 * matches, and collects entries with their line index. value, contains, setValue and removeKey
 * build on that list, and toText joins the edited lines back together.
 */
#include "ini_text.h"

namespace payload {
namespace {
bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.unicode() == 0x7f;
}

enum class LineKind { Blank, Comment, Section, Entry, Other };

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    QString name;  // section or key
    QString value;
};

ParsedLine parseLine(const QString &raw)
{
    const QString line = trimIni(raw);
    if (line.isEmpty())
        return {LineKind::Blank, {}, {}};
    if (line.startsWith(QLatin1Char(';')))
        return {LineKind::Comment, {}, {}};
    // The comment test comes first, so ';[x]' is a comment. A header needs both brackets on the
    // trimmed line, and its name is trimmed again, so '[ A ]' names 'A'.
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
        return {LineKind::Section, trimIni(line.mid(1, line.size() - 2)), {}};
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Requiring eq > 0 rejects a line that starts with '='; such a line stays Other and makes
    // isWellFormed fail.
    if (eq > 0) {
        const QString key = trimIni(line.left(eq));
        if (!key.isEmpty())
            return {LineKind::Entry, key, trimIni(line.mid(eq + 1))};
    }
    return {};
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

QString trimIni(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // Example: a tab, 'key', a space and DEL trims to 'key'. A string made only of blanks gives an
    // empty result.
    while (begin < end && isBlankOrControl(s.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

IniText IniText::parse(const QString &text)
{
    IniText ini;
    QString body = text;
    if (body.startsWith(QChar(0xfeff)))
        body.remove(0, 1);
    // Example: 'a', CR, LF, 'b', LF splits into 'a'+CR, 'b' and an empty piece. The empty piece is
    // dropped and the CR chopped, leaving 'a' and 'b'. An empty text ends up as no lines.
    ini.lines = body.split(QLatin1Char('\n'));
    // A final line feed ends the last line; it does not start another.
    if (!ini.lines.isEmpty() && ini.lines.constLast().isEmpty())
        ini.lines.removeLast();
    for (QString &line : ini.lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return ini;
}

QList<IniText::Entry> IniText::entries(const QString &section) const
{
    QList<Entry> found;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine p = parseLine(lines.at(i));
        // Every header resets inSection, so a section name that repeats later is read again, and
        // its entries join the same list in line order.
        if (p.kind == LineKind::Section)
            inSection = sameName(p.name, section);
        else if (inSection && p.kind == LineKind::Entry)
            found.append({i, p.name, p.value});
    }
    return found;
}

QString IniText::value(const QString &section, const QString &key, const QString &fallback) const
{
    for (const Entry &e : entries(section)) {
        if (sameName(e.key, key))
            return e.value;
    }
    return fallback;
}

bool IniText::contains(const QString &section, const QString &key) const
{
    for (const Entry &e : entries(section)) {
        if (sameName(e.key, key))
            return true;
    }
    return false;
}

void IniText::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString entryLine = key + QLatin1Char('=') + value;
    qsizetype replaced = -1;
    for (const Entry &e : entries(section)) {
        if (sameName(e.key, key)) {
            replaced = e.line;
            lines[e.line] = entryLine;
            break;
        }
    }
    if (replaced >= 0) {
        // Later duplicates would only confuse a reader that takes the last.
        const QList<Entry> all = entries(section);
        // Walking backwards removes the higher indices first, so the indices still to be removed
        // stay valid.
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            if (all.at(i).line != replaced && sameName(all.at(i).key, key))
                lines.removeAt(all.at(i).line);
        }
        return;
    }

    // After the last non-blank line of the first section of that name.
    qsizetype insertAt = -1;
    bool inSection = false;
    // Comments count as non-blank, so the new entry goes after a trailing comment but before blank
    // lines. For example, '[A]', 'x=1', '', '[B]' puts it at index 2. The first header after a
    // match ends the search, so a repeated section is not used.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine p = parseLine(lines.at(i));
        if (p.kind == LineKind::Section) {
            if (insertAt >= 0)
                break;
            inSection = sameName(p.name, section);
            if (inSection)
                insertAt = i + 1;
        } else if (inSection && p.kind != LineKind::Blank) {
            insertAt = i + 1;
        }
    }
    if (insertAt >= 0) {
        lines.insert(insertAt, entryLine);
        return;
    }
    // A blank line separates the new section from any non-blank text before it.
    if (!lines.isEmpty() && !trimIni(lines.constLast()).isEmpty())
        lines.append(QString());
    lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
    lines.append(entryLine);
}

void IniText::removeKey(const QString &section, const QString &key)
{
    const QList<Entry> all = entries(section);
    // Removes the key from every section of that name, going from the last line back so the
    // indices stay valid.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        if (sameName(all.at(i).key, key))
            lines.removeAt(all.at(i).line);
    }
}

bool IniText::isWellFormed() const
{
    for (const QString &line : lines) {
        if (parseLine(line).kind == LineKind::Other)
            return false;
    }
    return true;
}

QString IniText::toText() const
{
    QString text;
    // Every line, including the last, gets a line feed, so parse() of this text gives back the
    // same lines.
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

} // namespace payload

#pragma once

#include <QString>
#include <QStringList>

// Reading 7-Zip's technical listing ("l -slt") down to the entries that can
// be restored. An entry travels as a candidate line, "path | size", and is
// shown in the picker as "path  (size bytes)".
namespace restore {

// Every entry of the listing as a candidate line, in listing order: the
// header up to the ten hyphens is cut, and each Path line is joined with the
// Size line that follows it.
QStringList candidateLines(const QString &listing);

QString pickerItem(const QString &candidate);
QString candidateFromPickerItem(const QString &item);

// What may be restored: nested archives go; among several, only .img
// entries and the nameless stream "-" stay.
QStringList restorableCandidates(const QStringList &candidates);

struct ArchiveEntry
{
    QString name;
    qint64 size = 0;
    bool sizeIsNumber = false;
    QString sizeText;
};
// Splits at the first " | "; the size must be a whole number of bytes.
ArchiveEntry splitCandidate(const QString &candidate);

} // namespace restore

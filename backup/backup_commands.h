#pragma once

#include <QString>

#include <optional>

struct PlatformSettings;

// The formats a backup can be saved in, the target's name, the pipeline that
// reads the card into it, and the texts the user sees before it starts.
namespace backup {

struct BackupFormat
{
    int filterIndex;     // position in the save dialog's filter, from 1
    QString extension;   // with its leading "."
    bool compresses;
};

// The format of the save dialog's filter index; an index outside 1 to 5
// counts as the plain image.
BackupFormat formatFor(int filterIndex);

// The device size in bytes read from a drive entry's size text ("7.9GB",
// "512MB"), decimal units. Nothing when the entry has no usable size text
// (no blank after it, or a unit other than GB and MB).
std::optional<qint64> deviceSizeFromEntry(const QString &entry);

// The path with the extension replaced: the last "." of the file's own name
// and what follows it give way to extension; a name without one (a leading
// "." does not count) gets it appended.
QString withExtension(const QString &path, const QString &extension);

// The pipeline that reads the raw device into targetFile in the format.
QString backupCommand(const PlatformSettings &settings, int filterIndex, const QString &rawDevice,
                      const QString &targetFile);

// What is placed on the clipboard: the shell's arguments, one a line.
QString clipboardText(const QString &commandText);

QString informationTitle();
QString informationText();

} // namespace backup

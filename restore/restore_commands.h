#pragma once

#include <QString>

#include <optional>

struct PlatformSettings;

// The command texts of a restore and the figures it reads before it starts.
namespace restore {

// An archive is a file whose extension, in any case, is .7z, .zip, .gzip or .gz.
bool isArchive(const QString &path);
// 7-Zip's type switch for the archive ("-t7z ", "-tzip ", "-tgzip "), with
// its trailing blank; empty for any other file.
QString sevenZipTypeSwitch(const QString &path);

// The exact size in bytes from the disk utility's description of a disk:
// the number in parentheses after "Total Size" or, lacking that, "Disk Size".
// Nothing when neither is there or the number is no whole number above 0.
std::optional<qint64> deviceSizeFromInfo(const QString &infoText);

// 15931539456 -> "15,931,539,456", whatever the locale says.
QString groupedBytes(qint64 bytes);

QString sizeWarningText(qint64 imageBytes, qint64 deviceBytes);

QString archiveListingCommand(const PlatformSettings &settings, const QString &archivePath);
QString unmountCommand(const PlatformSettings &settings, const QString &devicePath);

// The pipeline that writes the image with dd onto the raw device. For an
// archive, entryName is the entry to extract; "-" extracts the only stream.
QString plainRestoreCommand(const PlatformSettings &settings, const QString &imagePath, const QString &rawDevice);
QString archiveRestoreCommand(const PlatformSettings &settings, const QString &archivePath,
                              const QString &entryName, const QString &rawDevice);

} // namespace restore

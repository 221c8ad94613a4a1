#pragma once

#include <QString>
#include <QStringList>

namespace payload {

// The payload folder sits in the bundle's Contents/Resources, beside the
// Contents/MacOS folder that holds the executable. Each payload file is
// "payload." plus the first extension of its kind that exists.
QString payloadBasePath(const QString &executableDir);

const QStringList &archiveExtensions();  // zip gzip 7z 7zip tar tgz rar gz lha img iso
const QStringList &pictureExtensions();  // png jpg
const QStringList &settingsExtensions(); // huw (sealed) ini (plain)

struct PayloadFiles
{
    QString archive;
    QString picture;
    QString settings;
    bool complete() const { return !archive.isEmpty() && !picture.isEmpty() && !settings.isEmpty(); }
    bool settingsSealed() const;
};

// Full path of the first base path + extension that exists (file or
// folder), or empty.
QString findFirst(const QString &basePath, const QStringList &extensions);
PayloadFiles findPayloadFiles(const QString &basePath);

// MD5 over a file's whole content in 32 lowercase hex digits; a file that
// cannot be read hashes as empty input.
QString md5OfFile(const QString &path);

} // namespace payload

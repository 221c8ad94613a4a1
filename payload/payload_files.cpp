/*
 * Finds the payload's archive, picture and settings files beside the application bundle, and
 * hashes files for the integrity check. Each file is found by appending candidate extensions, in
 * list order, to one base path that ends in 'payload.'.
 */
#include "payload_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace payload {

QString payloadBasePath(const QString &executableDir)
{
    // For an executable in 'App.app/Contents/MacOS', the '..' cleans to 'App.app/Contents', giving
    // 'App.app/Contents/Resources/Payload/payload.'.
    return QDir::cleanPath(executableDir + QStringLiteral("/..")) + QStringLiteral("/Resources/Payload/payload.");
}

const QStringList &archiveExtensions()
{
    static const QStringList list{QStringLiteral("zip"), QStringLiteral("gzip"), QStringLiteral("7z"),
                                  QStringLiteral("7zip"), QStringLiteral("tar"), QStringLiteral("tgz"),
                                  QStringLiteral("rar"), QStringLiteral("gz"), QStringLiteral("lha"),
                                  QStringLiteral("img"), QStringLiteral("iso")};
    return list;
}

const QStringList &pictureExtensions()
{
    static const QStringList list{QStringLiteral("png"), QStringLiteral("jpg")};
    return list;
}

const QStringList &settingsExtensions()
{
    // The order decides which file is found: 'huw' comes first, so a sealed file wins when a plain
    // one also exists.
    static const QStringList list{QStringLiteral("huw"), QStringLiteral("ini")};
    return list;
}

bool PayloadFiles::settingsSealed() const
{
    // The extension, not any ".huw" elsewhere in the bundle's path, tells
    // the sealed form from the plain one.
    return settings.endsWith(QStringLiteral(".huw"));
}

QString findFirst(const QString &basePath, const QStringList &extensions)
{
    for (const QString &ext : extensions) {
        const QString path = basePath + ext;
        // exists() is true for folders too, so a folder with a matching name is returned as well.
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

PayloadFiles findPayloadFiles(const QString &basePath)
{
    return {findFirst(basePath, archiveExtensions()), findFirst(basePath, pictureExtensions()),
            findFirst(basePath, settingsExtensions())};
}

QString md5OfFile(const QString &path)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    QFile file(path);
    // A missing path, a folder or a file that cannot be opened adds nothing, giving the digest of
    // empty input.
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
        if (!hash.addData(&file))
            hash.reset(); // a read error half-way: the digest of empty input, never a partial one
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace payload

/*
 * Turns diskutil's arguments into a Request: an optional leading "quiet", then a verb with its
 * fixed number of arguments. Any mismatch returns a Request that carries only an error text.
 * usageText lists the forms that are accepted.
 */
#include "command_line.h"

namespace {

// Every field other than error keeps its default.
Request refused(const QString &why)
{
    Request request;
    request.error = why;
    return request;
}

} // namespace

Request parseArguments(const QStringList &arguments)
{
    QStringList words = arguments;
    Request request;
    // "quiet" counts only as the first word; "list quiet" is refused, since list takes no
    // arguments.
    if (!words.isEmpty() && words.first() == QLatin1String("quiet")) {
        request.quiet = true;
        words.removeFirst();
    }
    if (words.isEmpty())
        return refused(QStringLiteral("no verb given"));

    const QString verb = words.takeFirst();
    if (verb == QLatin1String("list")) {
        if (!words.isEmpty())
            return refused(QStringLiteral("\"list\" takes no arguments"));
        request.verb = Request::Verb::List;
        return request;
    }

    // umountDisk is taken as another spelling of unmountDisk; both become Verb::UnmountDisk.
    if (verb == QLatin1String("info") || verb == QLatin1String("unmountDisk")
        || verb == QLatin1String("umountDisk") || verb == QLatin1String("eject")) {
        // An empty disk argument is refused as well as a wrong count.
        if (words.size() != 1 || words.first().isEmpty())
            return refused(QStringLiteral("\"%1\" takes one disk").arg(verb));
        request.device = words.first();
        request.verb = verb == QLatin1String("info")    ? Request::Verb::Info
                       : verb == QLatin1String("eject") ? Request::Verb::Eject
                                                        : Request::Verb::UnmountDisk;
        return request;
    }

    if (verb == QLatin1String("eraseDisk")) {
        if (words.size() != 4)
            return refused(QStringLiteral("\"eraseDisk\" takes a format, a name, a scheme and a disk"));
        // Format and scheme are compared without regard to case, so "fat32" and "MBRFormat" pass.
        // The name in words[1] is taken as given.
        if (words[0].compare(QLatin1String("FAT32"), Qt::CaseInsensitive) != 0)
            return refused(QStringLiteral("format \"%1\" is not supported; use FAT32").arg(words[0]));
        if (words[2].compare(QLatin1String("MBR"), Qt::CaseInsensitive) != 0
            && words[2].compare(QLatin1String("MBRFormat"), Qt::CaseInsensitive) != 0)
            return refused(QStringLiteral("partition scheme \"%1\" is not supported; use MBR").arg(words[2]));
        request.verb = Request::Verb::EraseDisk;
        request.volumeName = words[1];
        request.device = words[3];
        return request;
    }

    // Any other word in verb position ends here, including a second "quiet".
    return refused(QStringLiteral("did not recognize verb \"%1\"").arg(verb));
}

QString usageText()
{
    return QStringLiteral("Usage:  diskutil list\n"
                          "        diskutil info DISK\n"
                          "        diskutil unmountDisk DISK\n"
                          "        diskutil umountDisk DISK\n"
                          "        diskutil eject DISK\n"
                          "        diskutil [quiet] eraseDisk FAT32 NAME MBR DISK\n");
}

/*
 * Makes a PlatformSettings table usable on this machine: tool paths that begin with "@exe/" are
 * made absolute against the executable's folder, and the year and the raw-device prefix are filled
 * into text.
 */
#include "platform_settings.h"

namespace {
QString resolve(const QString &value, const QString &executableDir)
{
    static const QString prefix = QStringLiteral("@exe/");
    if (!value.startsWith(prefix))
        return value;
    QString dir = executableDir;
    // The slash is added only when it is missing, so with "@exe/dd" both "/Apps/x" and "/Apps/x/"
    // give "/Apps/x/dd".
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + value.mid(prefix.size());
}
} // namespace

PlatformSettings PlatformSettings::resolvedFor(const QString &executableDir) const
{
    PlatformSettings s = *this;
    s.executableDir = executableDir;
    for (QString *field : {&s.bash, &s.sudoCommand, &s.sudoPath, &s.dd, &s.ps, &s.grep, &s.kill,
                           &s.zip, &s.sync, &s.sevenZip, &s.diskutilPath, &s.diskutilCommand})
        *field = resolve(*field, executableDir);
    return s;
}

QString PlatformSettings::makerNoticeFor(int year) const
{
    QString notice = makerNotice;
    // Every "{year}" is replaced, and the year is padded to four digits, so 987 gives "0987".
    return notice.replace(QStringLiteral("{year}"), QString::number(year).rightJustified(4, QLatin1Char('0')));
}

QString PlatformSettings::rawDevicePath(const QString &devicePath) const
{
    QString raw = devicePath;
    return raw.replace(QStringLiteral("/dev/"), rawDevicePrefix, Qt::CaseInsensitive);
}

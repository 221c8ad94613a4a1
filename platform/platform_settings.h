#pragma once

#include <QByteArray>
#include <QString>

// The one table of everything that differs between platforms and builds: tool
// paths, the name of dd's information signal, the raw-device rule, and the
// build's own texts. Each platform's values come from platform/settings/*.cmake.
struct PlatformSettings
{
    QString bash;            // shell for every shell-form command
    QString sudoCommand;     // "sudo" as it stands inside pipelines
    QString sudoPath;        // full path of sudo for the signal and kill commands
    QString dd;
    QString ps;
    QString psColumns;       // output columns of the process listing; empty: grep for dd
    QString sevenZip;        // the 7-Zip tool beside the executable
    QString grep;
    QString kill;
    QString zip;
    QString sync;            // plain command line, looked up on the search path
    QString diskutilPath;    // run directly for "list" and "info"
    QString diskutilCommand; // first word of the disk utility's plain command lines
    QString infoSignal;      // name of the signal that makes dd report ("INFO", "USR1")
    QString rawDevicePrefix; // what "/dev/" becomes in a raw device path

    QString fileVersion;     // four dotted numbers
    QString makerNotice;     // ends the caption; "{year}" stands for the current year
    QString makerWebAddress;
    QString makerSiteName;
    QString makerHomeUrl;
    QString productUrl;
    QString downloadsSiteName;
    QString downloadsUrl;
    QString iconDesignerName;
    QString iconDesignerUrl;
    QByteArray payloadKey;      // Blowfish key phrase of a branding payload's sealed settings
    QString executableDir;      // the folder of the running program, set by resolvedFor()

    static PlatformSettings forMacOS();
    static PlatformSettings forLinux();
    // The table of the platform this program was built for.
    static PlatformSettings host();

    // Paths given relative to the executable ("@exe/...") made absolute.
    PlatformSettings resolvedFor(const QString &executableDir) const;

    // The maker's notice with the year filled in.
    QString makerNoticeFor(int year) const;
    // Device path -> the node dd reads and writes (every "/dev/", any case).
    QString rawDevicePath(const QString &devicePath) const;
};

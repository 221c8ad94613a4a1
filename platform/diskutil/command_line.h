#pragma once

#include <QString>
#include <QStringList>

// What the disk utility was asked to do, read from its arguments:
//   list | info DISK | unmountDisk DISK | umountDisk DISK | eject DISK
//   [quiet] eraseDisk FAT32 NAME MBR DISK
// "quiet" may stand before any verb and silences progress messages.
struct Request
{
    enum class Verb { List, Info, UnmountDisk, Eject, EraseDisk, Invalid };

    Verb verb = Verb::Invalid;
    bool quiet = false;
    QString device;
    QString volumeName;
    QString error;       // why the arguments were refused, for standard error
};

Request parseArguments(const QStringList &arguments);

// The usage text printed with a refusal.
QString usageText();

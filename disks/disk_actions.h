#pragma once

#include "disk_query.h"

#include <QString>
#include <QStringList>

struct PlatformSettings;

// The disk utility's command lines and the messages of the disk actions.
namespace disks {

QString eraseForNoobsCommand(const PlatformSettings &settings, const QString &devicePath);
QString unmountDiskCommand(const PlatformSettings &settings, const QString &devicePath);
QString ejectCommand(const PlatformSettings &settings, const QString &devicePath);

// Why the device list stays empty when "list" gives no usable answer.
QString diskUtilityFailureText(const QString &diskutilPath, DiskQueryResult::Kind kind);

// What the user is told when a disk command was stopped at its limit; it
// names the tool and the command.
QString diskCommandTimeoutText(const PlatformSettings &settings, const QString &verb, int limitMs);

// Our disk utility's exit status when the account lacks the rights to change
// a device (no udisks2 to ask, or udisks2 refused).
constexpr int diskutilNotPermittedStatus = 13;

// What the user is told then.
QString notPermittedText(const QString &devicePath);

// Whether any entry of the list is the given device: its device path
// compared whole, so /dev/disk21 is not /dev/disk2.
bool entriesHoldDevice(const QStringList &entries, const QString &devicePath);

// How long an eject may take before the user is told the medium stayed.
constexpr int ejectWaitLimitMs = 5000;
constexpr int ejectWaitPauseMs = 250;

} // namespace disks

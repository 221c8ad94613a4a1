#pragma once

#include <QString>
#include <QStringList>

struct PlatformSettings;

// The disk utility's command lines and the messages of the disk actions.
namespace disks {

QString eraseForNoobsCommand(const PlatformSettings &settings, const QString &devicePath);
QString unmountDiskCommand(const PlatformSettings &settings, const QString &devicePath);
QString ejectCommand(const PlatformSettings &settings, const QString &devicePath);

// Whether any entry of the list is the given device: its device path
// compared whole, so /dev/disk21 is not /dev/disk2.
bool entriesHoldDevice(const QStringList &entries, const QString &devicePath);

// How long an eject may take before the user is told the medium stayed.
constexpr int ejectWaitLimitMs = 5000;
constexpr int ejectWaitPauseMs = 250;

} // namespace disks

#pragma once

#include "disk_backend.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// Cards simulated by files, for trying the program without touching a real
// device. A folder holds each card as dev/NAME, a file whose size is the
// card's; an optional NAME.conf beside dev/ holds key=value lines:
//   media-name (default "Simulated SD Card Reader"), read-only, removable,
//   ejectable, virtual, disk-image (yes/no; a writable, removable, ejectable,
//   physical card by default).
// An ejected card is moved, with its .conf, into ejected/.

struct CardSettings
{
    QString mediaName = QStringLiteral("Simulated SD Card Reader");
    bool readOnly = false;
    bool removable = true;
    bool ejectable = true;
    bool isVirtual = false;
    bool diskImage = false;
};

// Settings from a card's .conf contents; unknown keys and values keep the defaults.
CardSettings parseCardSettings(const QByteArray &conf);

// What "list" and "info" say about a card, before its contents are probed.
DiskDescription describeCard(const QString &name, const QString &filePath, qint64 sizeBytes,
                             const CardSettings &settings);

class SimulatedCards : public DiskBackend
{
public:
    explicit SimulatedCards(const QString &folder);

    QList<DiskDescription> disks() override;
    Outcome unmountDisk(const DiskDescription &disk) override;
    Outcome eject(const DiskDescription &disk) override;
    Outcome eraseFat32Mbr(const DiskDescription &disk, const QString &volumeName) override;
    QStringList notes() const override { return m_notes; }

private:
    QString confPath(const QString &name) const;
    CardSettings settingsOf(const QString &name) const;

    QString m_folder;
    QStringList m_notes;
};

// Why a file in dev/ cannot be served as a card, or nothing when it can: a
// card is a regular file, not a link, that lies in the folder itself, and
// its name holds no blank or control character (the device list ends a
// device path at its first blank).
std::optional<QString> cardRefusal(const QString &folder, const QString &name);

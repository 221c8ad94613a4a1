/*
 * Gives a test its own temporary tree, removed with the object, holding a payload folder whose
 * files are all named payload.<ext>. Tests fill it from sample fixtures, then write, read or
 * corrupt those files. files() runs the library's payload search on that shared base name, so a
 * test adds its files first and calls files() afterwards.
 */
#pragma once

#include "payload_files.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// A payload folder of a test's own, filled from the sample payload.
class PayloadFolder
{
public:
    // Only the payload folder is made; executableDir() returns a path whose folder is not created
    // here.
    PayloadFolder() { QDir().mkpath(folder()); }

    QString folder() const { return dir.path() + QStringLiteral("/Contents/Resources/Payload"); }
    QString executableDir() const { return dir.path() + QStringLiteral("/Contents/MacOS"); }
    QString base() const { return folder() + QStringLiteral("/payload."); }
    QString path(const QString &ext) const { return base() + ext; }
    payload::PayloadFiles files() const { return payload::findPayloadFiles(base()); }

    static QString sample(const QString &name)
    {
        return QStringLiteral(TINBROOK_TEST_FIXTURES "/payload/") + name;
    }

    // Copies a sample file in under another extension when asked.
    void addSample(const QString &sampleName, const QString &ext) const
    {
        QFile::remove(path(ext));
        QVERIFY(QFile::copy(sample(sampleName), path(ext)));
        // Owner read and write are set so later write() or flipByte() calls can change the copy,
        // whatever mode the sample had.
        QFile::setPermissions(path(ext), QFile::ReadOwner | QFile::WriteOwner);
    }
    void addJpegPicture() const
    {
        QImage picture(sample(QStringLiteral("payload.png")));
        QVERIFY(!picture.isNull());
        QVERIFY(picture.save(path(QStringLiteral("jpg")), "JPEG"));
    }
    void write(const QString &ext, const QByteArray &bytes) const
    {
        QFile f(path(ext));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const QString &ext) const
    {
        QFile f(path(ext));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Changes one byte in the middle of a file.
    void flipByte(const QString &ext) const
    {
        QByteArray bytes = read(ext);
        QVERIFY(!bytes.isEmpty());
        // XOR with 1 flips the lowest bit of the middle byte, which is index 5 in a 10-byte file.
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x01);
        write(ext, bytes);
    }

private:
    QTemporaryDir dir;
};

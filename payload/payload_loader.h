#pragma once

#include "ini_text.h"
#include "payload_files.h"

#include <QByteArray>
#include <QString>

namespace payload {

// What reading a complete payload's settings came to.
struct PayloadReading
{
    IniText settings;       // the texts of this start
    bool corrupt = false;   // a digest differs or the sealed file is damaged: message, then the end
    bool sealed = false;    // this start sealed the plain settings
};

// Reads the settings file, seals the payload when its settings ask for it
// ("EncryptMe"), and otherwise checks a sealed payload's picture and archive
// against the stored digests.
PayloadReading readPayload(const QString &basePath, const PayloadFiles &files, const QByteArray &keyPhrase);

// The vendor's sealing step: the plain settings (base path + "ini") get the
// digests of the given picture and archive in section "MD5", lose
// "EncryptMe", and are saved encrypted as base path + "huw"; then the plain
// file is deleted. Without a plain file nothing is written. Returns whether
// the sealed file is in place.
bool SealPayload(const QString &basePath, const QString &picture, const QString &archive,
                 const QByteArray &keyPhrase);

// The stored digest values compared with the files, picture first, exactly.
bool digestsMatch(const IniText &settings, const PayloadFiles &files);

} // namespace payload

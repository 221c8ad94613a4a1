#pragma once

#include <QString>

// macOS names for partition schemes and partition types, as its disk utility
// prints them in "list". Unknown schemes give an empty text; unknown types give
// the type as found (an MBR id as "0x83", a GPT type as its GUID).

// "dos" / "gpt" as sfdisk and udev name them.
QString schemeName(const QString &label);

// An MBR type ("c", "0xc", "0x0c") or a GPT type GUID, any case.
QString partitionTypeName(const QString &type);

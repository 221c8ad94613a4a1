#pragma once

#include "ini_text.h"

#include <QString>

namespace payload {

// The texts a payload's settings bring, each with its built-in default.
struct PayloadTexts
{
    QString productName;
    QString passwordTitle;
    QString passwordLine1;
    QString passwordLine2;
    QString mainWindowTitle; // the caption before the maker's notice
    QString selectSDCard;    // caption of the device group
    QString flashButton;     // the restore button
    QString statusIdle;
    QString statusPartitioning;
    QString statusUnmounting;
    QString statusWriting;
    QString statusReading;
    QString statusWriteNoobs;
    QString statusEject;
    QString statusSizing;
    QString cardNickname;
};

// Reads the texts; the name comes first, so the defaults that hold the
// product name use the payload's name.
PayloadTexts readPayloadTexts(const IniText &settings, const QString &versionText);

} // namespace payload

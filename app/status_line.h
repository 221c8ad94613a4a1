#pragma once

#include <QColor>
#include <QString>

// The three forms of the status panel's text. The six leading blanks are the
// panel's left indent.
inline QString plainStatusLine(const QString &stateText)
{
    return QStringLiteral("      ") + stateText;
}

inline QString progressStatusLine(const QString &stateText, const QString &detail)
{
    return plainStatusLine(stateText) + QLatin1Char(' ') + detail;
}

inline QString deviceStatusLine(const QString &ejectText, const QString &devicePath)
{
    return plainStatusLine(ejectText) + QLatin1Char(' ') + devicePath + QStringLiteral(" ...");
}

inline QColor statusGrey() { return QColor(128, 128, 128); }
inline QColor statusRed() { return QColor(255, 0, 0); }

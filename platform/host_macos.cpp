/*
 * A macOS build takes its host table from forMacOS.
 */
#include "platform_settings.h"

PlatformSettings PlatformSettings::host()
{
    return forMacOS();
}

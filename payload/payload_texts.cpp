/*
 * Builds the user-facing texts from the payload's settings, looking each one up by section and
 * key, with a built-in default. The product name is read first and reused in the later defaults.
 */
#include "payload_texts.h"

namespace payload {

PayloadTexts readPayloadTexts(const IniText &settings, const QString &versionText)
{
    // A value that is present but empty comes back empty; the fallback applies only when the key
    // is absent.
    const auto read = [&settings](const char *section, const char *key, const QString &fallback) {
        return settings.value(QLatin1String(section), QLatin1String(key), fallback);
    };
    PayloadTexts t;
    t.productName = read("Application", "Name", QStringLiteral("Tinbrook"));
    const QString &name = t.productName;
    // Example: with Name=Foo and no Title, the title becomes 'Foo - Admin Password'.
    t.passwordTitle = read("PasswordWindow", "Title", name + QStringLiteral(" - Admin Password"));
    t.passwordLine1 = read("PasswordWindow", "Line1",
                           name + QStringLiteral(" needs SUDO (Admin) access to read/write SD-Cards or USB drives."));
    t.passwordLine2 = read("PasswordWindow", "Line2",
                           QStringLiteral("Your password will NOT be stored, so next time you start ") + name
                               + QStringLiteral(", it will ask again!"));
    // The default is the name, ' v' and versionText, so with Name=Foo it begins 'Foo v'.
    t.mainWindowTitle = read("MainWindow", "Title", name + QStringLiteral(" v") + versionText);
    t.selectSDCard = read("MainWindow", "SelectSDCard", QStringLiteral("Pi-Crust : Select SD-Card or USB drive"));
    t.flashButton = read("MainWindow", "FlashButton", QStringLiteral("Restore Backup"));
    t.statusIdle = read("Status Messages", "Status_idle", QStringLiteral("Waiting for Recipe (idle) ..."));
    t.statusPartitioning = read("Status Messages", "Status_partitioning", QStringLiteral("Preparing crust (partitioning) ..."));
    t.statusUnmounting = read("Status Messages", "Status_unmounting", QStringLiteral("Preparing crust (unmounting disk) ..."));
    t.statusWriting = read("Status Messages", "Status_writing", QStringLiteral("Baking IMG recipe ..."));
    t.statusReading = read("Status Messages", "Status_reading", QStringLiteral("Freezing Pi (Backup) ..."));
    t.statusWriteNoobs = read("Status Messages", "Status_writenoobs", QStringLiteral("Baking NOOBS Recipe ..."));
    t.statusEject = read("Status Messages", "Status_eject", QStringLiteral("Taking out of the oven"));
    t.statusSizing = read("Status Messages", "Status_sizing", QStringLiteral("Determine container size ..."));
    // The key is 'Bramblet' in section 'Status Messages', with the same word as its default.
    t.cardNickname = read("Status Messages", "Bramblet", QStringLiteral("Bramblet"));
    return t;
}

} // namespace payload

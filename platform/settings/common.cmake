# Build settings shared by every platform. Values are the program's own texts.
set(TB_FILE_VERSION "0.1.0.1")
# "{year}" is replaced by the four-digit current year when the program starts.
set(TB_MAKER_NOTICE " - (c) {year} Quorvane")
set(TB_MAKER_WEB_ADDRESS "www.quorvane.example")
set(TB_MAKER_SITE_NAME "Quorvane.example")
set(TB_MAKER_HOME_URL "https://www.quorvane.example/")
set(TB_PRODUCT_URL "https://www.quorvane.example/tinbrook/")
set(TB_DOWNLOADS_SITE_NAME "RaspberryPi.com")
set(TB_DOWNLOADS_URL "https://www.raspberrypi.com/software/")
set(TB_ICON_DESIGNER_NAME "Tinbrook Studio")
set(TB_ICON_DESIGNER_URL "https://www.quorvane.example/art/")
# 7-Zip lies beside the program's executable on every platform.
set(TB_SEVEN_ZIP "@exe/7za")
# Blowfish key phrase of the branding payload's sealed settings (20 ASCII characters).
set(TB_PAYLOAD_KEY "TinbrookPayloadKey20")

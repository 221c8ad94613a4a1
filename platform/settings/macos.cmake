# macOS: the system's own tools.
set(TB_BASH "/bin/bash")
set(TB_SUDO_COMMAND "sudo")
set(TB_SUDO_PATH "/usr/bin/sudo")
set(TB_DD "/bin/dd")
set(TB_PS "/bin/ps")
# Empty: the listing is filtered with grep for lines naming /bin/dd.
set(TB_PS_COLUMNS "")
set(TB_GREP "/usr/bin/grep")
set(TB_KILL "/bin/kill")
set(TB_ZIP "/usr/bin/zip")
set(TB_SYNC "sync")
set(TB_DISKUTIL_PATH "/usr/sbin/diskutil")
set(TB_DISKUTIL_COMMAND "diskutil")
set(TB_INFO_SIGNAL "INFO")
# dd works on the character ("raw") node: /dev/disk2 -> /dev/rdisk2.
set(TB_RAW_DEVICE_PREFIX "/dev/r")

# Linux: the system's tools, plus our own dd and disk utility, which live in the
# bundle. A value that starts with "@exe/" is relative to the folder of the
# program's executable.
set(TB_BASH "/bin/bash")
set(TB_SUDO_COMMAND "sudo")
set(TB_SUDO_PATH "/usr/bin/sudo")
set(TB_DD "@exe/bin/dd")
set(TB_PS "/bin/ps")
# The process listing names every process with its whole command line; the
# program itself picks out its own dd by path and parentage, so a file name
# with "sudo" in it or a foreign dd cannot confuse it.
set(TB_PS_COLUMNS "-o pid=,args=")
set(TB_GREP "/usr/bin/grep")
set(TB_KILL "/bin/kill")
set(TB_ZIP "/usr/bin/zip")
set(TB_SYNC "sync")
set(TB_DISKUTIL_PATH "@exe/bin/diskutil")
set(TB_DISKUTIL_COMMAND "@exe/bin/diskutil")
set(TB_INFO_SIGNAL "USR1")
# The block device is itself the raw node.
set(TB_RAW_DEVICE_PREFIX "/dev/")

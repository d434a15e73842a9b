/*
 * Keeps the backup exclusion of a file as a one-byte extended attribute, set to 1 when excluded.
 */
#include "Platform/Foundation/FileAttributes.h"

#include <sys/xattr.h>

namespace
{
const char kBackupAttribute[] = "user.com.apple.MobileBackup";
}

namespace pal
{
bool SetExcludedFromBackup(const std::string& path, bool excluded)
{
    if (excluded)
    {
        const char value = 1;
        return setxattr(path.c_str(), kBackupAttribute, &value, 1, 0) == 0;
    }
    return removexattr(path.c_str(), kBackupAttribute) == 0;
}

bool IsExcludedFromBackup(const std::string& path)
{
    char value = 0;
    // The length test turns down a missing attribute (-1) and an empty one (0).
    return getxattr(path.c_str(), kBackupAttribute, &value, 1) == 1 && value == 1;
}
}

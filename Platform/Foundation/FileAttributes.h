#pragma once
// File attributes the platform keeps beside a file's bytes.
#include <string>

namespace pal
{
// Marks a file as left out of device backups (an extended attribute); false
// where the file system keeps no such attributes.
bool SetExcludedFromBackup(const std::string& path, bool excluded);
bool IsExcludedFromBackup(const std::string& path);
}

/*
 * Makes uniquely named test folders and records them under a lock, so that one later call can
 * remove them with their contents.
 */
#include "Runtime/Testing/TestFolders.h"

#include <ftw.h>
#include <gtest/gtest.h>
#include <mutex>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace
{
std::mutex s_Lock;
std::vector<std::string>& Made()
{
    static std::vector<std::string> s;
    return s;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    remove(path);
    return 0;
}
} // namespace

std::string NewTestFolder(const std::string& prefix)
{
    std::string tmp = ::testing::TempDir();
    if (!tmp.empty() && tmp.back() != '/')
        tmp += '/';
    std::string pattern = tmp + prefix + "XXXXXX";
    // mkdtemp writes the unique name over the X's in pattern itself.
    if (!mkdtemp(pattern.data()))
    {
        ADD_FAILURE() << "cannot make a test folder from " << pattern;
        return pattern;
    }
    std::lock_guard<std::mutex> guard(s_Lock);
    Made().push_back(pattern);
    return pattern;
}

void RemoveTestFolders()
{
    std::lock_guard<std::mutex> guard(s_Lock);
    // Children come before their folder, which remove() can delete only once empty; symbolic links
    // are removed, not followed.
    for (const std::string& dir : Made())
        nftw(dir.c_str(), &RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    Made().clear();
}

#pragma once
// The application's folders. With $ORVAN_HOME set, everything lives below it
// (Documents/, Library/, Library/Caches/, Library/Preferences/); otherwise the
// XDG folders are used ($XDG_DATA_HOME/orvan/<id>/Documents, ...).
#include <string>

namespace pal
{
    std::string HomeFolder();              // the sandbox root
    std::string DocumentsFolder();
    std::string LibraryFolder();
    std::string CachesFolder();
    std::string PreferencesFolder();
    std::string TemporaryFolder();

    // Creates the folder and its parents; true when it exists afterwards.
    bool CreateFolders(const std::string& path);
    bool FileExists(const std::string& path);
    std::string JoinPath(const std::string& a, const std::string& b);

    // Forget the cached answers (tests change $ORVAN_HOME).
    void ResetFolderCache();
}

#pragma once
// File and folder helpers over full paths and two storage locations, each with
// the application's own sub-folder: a path builder that makes the location's
// folder on demand, an atomic text write that keeps the file out of the
// device's backup, a recursive listing with an extension filter and a folder
// copy. Nothing here encrypts. File-system errors reach the caller as
// System.IO.IOException (IsFileLocked alone answers them).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Game
{
struct PathUtil
{
    enum class Location : int32_t
    {
        Persistent = 0,
        TemporaryCache = 1,
    };

    // The application folder's name (second-to-last segment of the data
    // folder) formatted into each location's sub-folder literal.
    static const std::string& PersistentSubfolder();
    static const std::string& CacheSubfolder();

    // The location's base folder (made when missing; it ends with a separator)
    // followed by the parts as they are: no separators are added between them.
    // A location that is neither value is the null-reference error.
    static std::string GetPath(Location location, std::initializer_list<std::string_view> parts);
    static bool FileExists(std::string_view name, Location location);
    // UTF-8; a leading byte-order mark is dropped.
    static std::string ReadText(std::string_view name, Location location);
    // Nothing when the source is missing, or the target exists and overwrite is false.
    static void MoveFile(std::string_view source, std::string_view target, Location location, bool overwrite);
    static void DeleteFolder(std::string_view folder, Location location);

    // Through "<path>.tmp" (a stale one removed first), then marked for no backup.
    static void WriteTextAtomic(std::string_view text, std::string_view path);
    static void DeleteIfExists(std::string_view path);
    // Whether the existing file cannot be read and written back.
    static bool IsFileLocked(std::string_view path);
    // Files of a folder before those of its sub-folders, each in listing order;
    // an extension (dot included, letter case kept) in the list is left out.
    // Folders reached through links are not entered, so a link loop ends.
    static std::vector<std::string> GetFilesRecursive(std::string_view folder, const std::vector<std::string>& excludedExtensions);
    // Every file below the source to the same place below the target; files
    // kept for overwrite false are logged as warnings. The relative paths, in
    // listing order, copied or kept alike.
    static std::vector<std::string> CopyFolder(std::string_view source, std::string_view target, bool overwrite);
    // ECMAScript regular expression found anywhere in the text (a bad pattern
    // is the argument error).
    static bool MatchesPattern(std::string_view text, std::string_view pattern);
    // Without leading separators; an empty path is the index error.
    static std::string TrimLeadingSeparator(std::string_view path);

    static constexpr const char* kTemporarySuffix = ".tmp";
};
} // namespace Game

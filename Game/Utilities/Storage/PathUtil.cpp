#include "Game/Utilities/Storage/PathUtil.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <system_error>

#include "Game/Base/Errors.h"
#include "Game/Utilities/LogHelper.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/System.h"
#include "ScriptApi/iOSDevice.h"

namespace Game
{
namespace fs = std::filesystem;

namespace
{
constexpr const char* kPersistentSubfolderFormat = "{0}-data";
constexpr const char* kCacheSubfolderFormat = "{0}-cache";
constexpr const char* kCopyKeptWarning = "Kept the existing file {0}: the copy does not overwrite.";

[[noreturn]] void ThrowPathIO(const std::string& message) { OrvanEngine::RaiseScriptException(nullptr, "System.IO", "IOException", message); }

// File-system failures as the script runtime's input/output error.
template <class F>
auto IoChecked(F f)
{
    try
    {
        return f();
    }
    catch (const fs::filesystem_error& e)
    {
        ThrowPathIO(e.what());
    }
}

std::string AppFolderName()
{
    const std::vector<std::string> segments = Split(OrvanEngine::ToUTF8(OrvanEngine::Application::get_dataPath()), '/');
    if (segments.size() < 2)
        ThrowIndexOutOfRange();
    return segments[segments.size() - 2];
}

std::string FormatOne(std::string_view format, const std::string& value) { return ReplaceAll(format, "{0}", value); }

std::string BaseFolder(PathUtil::Location location)
{
    switch (location)
    {
    case PathUtil::Location::Persistent:
        return OrvanEngine::ToUTF8(OrvanEngine::Application::get_persistentDataPath()) + "/" + PathUtil::PersistentSubfolder() + "/";
    case PathUtil::Location::TemporaryCache:
        return OrvanEngine::ToUTF8(OrvanEngine::Application::get_temporaryCachePath()) + "/" + PathUtil::CacheSubfolder() + "/";
    }
    ThrowNullReference();
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        ThrowPathIO("Could not read the file \"" + path.string() + "\".");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        ThrowPathIO("Could not read the file \"" + path.string() + "\".");
    return text;
}

void WriteWhole(const fs::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out)
        ThrowPathIO("Could not write the file \"" + path.string() + "\".");
}
} // namespace

const std::string& PathUtil::PersistentSubfolder()
{
    static const std::string sub = FormatOne(kPersistentSubfolderFormat, AppFolderName());
    return sub;
}

const std::string& PathUtil::CacheSubfolder()
{
    static const std::string sub = FormatOne(kCacheSubfolderFormat, AppFolderName());
    return sub;
}

std::string PathUtil::GetPath(Location location, std::initializer_list<std::string_view> parts)
{
    std::string path = BaseFolder(location);
    IoChecked([&] { return fs::create_directories(path); });
    for (std::string_view part : parts)
        path += part;
    return path;
}

bool PathUtil::FileExists(std::string_view name, Location location)
{
    std::error_code ec;
    return fs::is_regular_file(GetPath(location, {name}), ec);
}

std::string PathUtil::ReadText(std::string_view name, Location location)
{
    std::string text = ReadWhole(GetPath(location, {name}));
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

void PathUtil::MoveFile(std::string_view source, std::string_view target, Location location, bool overwrite)
{
    const fs::path from = GetPath(location, {source});
    const fs::path to = GetPath(location, {target});
    IoChecked([&] {
        if (!fs::is_regular_file(from))
            return;
        if (fs::exists(to))
        {
            if (!overwrite)
                return;
            fs::remove(to);
        }
        fs::rename(from, to);
    });
}

void PathUtil::DeleteFolder(std::string_view folder, Location location)
{
    const fs::path path = GetPath(location, {folder});
    IoChecked([&] {
        if (fs::is_directory(path))
            fs::remove_all(path);
    });
}

void PathUtil::WriteTextAtomic(std::string_view text, std::string_view path)
{
    const fs::path target{std::string(path)};
    const fs::path temporary{std::string(path) + kTemporarySuffix};
    IoChecked([&] {
        if (fs::exists(temporary))
            fs::remove(temporary);
        WriteWhole(temporary, text);
        if (fs::exists(target))
            fs::remove(target);
        fs::rename(temporary, target);
    });
    OrvanEngine::iOS::Device::SetNoBackupFlag(path);
}

void PathUtil::DeleteIfExists(std::string_view path)
{
    const fs::path p{std::string(path)};
    IoChecked([&] {
        if (fs::is_regular_file(p))
            fs::remove(p);
    });
}

bool PathUtil::IsFileLocked(std::string_view path)
{
    const fs::path p{std::string(path)};
    std::error_code ec;
    if (!fs::is_regular_file(p, ec))
        return false;
    try
    {
        const std::string text = ReadWhole(p);
        WriteWhole(p, text);
        return false;
    }
    catch (const OrvanEngine::ScriptException&)
    {
        return true;
    }
}

std::vector<std::string> PathUtil::GetFilesRecursive(std::string_view folder, const std::vector<std::string>& excludedExtensions)
{
    return IoChecked([&] {
        std::vector<std::string> out;
        // Depth first without recursion: a folder's files, then each sub-folder
        // in listing order (pushed in reverse, so the first comes off first).
        std::vector<fs::path> pending{fs::path(std::string(folder))};
        while (!pending.empty())
        {
            const fs::path current = pending.back();
            pending.pop_back();
            std::vector<fs::path> subfolders;
            for (const fs::directory_entry& e : fs::directory_iterator(current))
            {
                if (e.is_directory())
                {
                    if (!e.is_symlink())
                        subfolders.push_back(e.path());
                    continue;
                }
                const std::string extension = e.path().extension().string();
                bool excluded = false;
                for (const std::string& x : excludedExtensions)
                    excluded = excluded || x == extension;
                if (!excluded)
                    out.push_back(e.path().string());
            }
            pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
        }
        return out;
    });
}

std::vector<std::string> PathUtil::CopyFolder(std::string_view source, std::string_view target, bool overwrite)
{
    const std::vector<std::string> files = GetFilesRecursive(source, {});
    std::vector<std::string> relative;
    relative.reserve(files.size());
    for (const std::string& f : files)
    {
        const std::string stripped = source.empty() ? f : ReplaceAll(f, source, "");
        relative.push_back(stripped.empty() ? stripped : TrimLeadingSeparator(stripped));
    }
    IoChecked([&] {
        for (const std::string& r : relative)
        {
            const fs::path to = fs::path(std::string(target)) / r;
            fs::create_directories(to.parent_path());
            if (overwrite || !fs::exists(to))
                fs::copy_file(fs::path(std::string(source)) / r, to, fs::copy_options::overwrite_existing);
            else
                LogHelper::LogWarningFormat(kCopyKeptWarning, {OrvanEngine::FormatArg(to.string())});
        }
    });
    return relative;
}

bool PathUtil::MatchesPattern(std::string_view text, std::string_view pattern)
{
    try
    {
        return std::regex_search(std::string(text), std::regex(std::string(pattern), std::regex::ECMAScript));
    }
    catch (const std::regex_error& e)
    {
        ThrowArgument(std::string("The pattern is not a regular expression: ") + e.what());
    }
}

std::string PathUtil::TrimLeadingSeparator(std::string_view path)
{
    if (path.empty())
        ThrowIndexOutOfRange();
    if (path[0] != '/')
        return std::string(path);
    const size_t first = path.find_first_not_of('/');
    return first == std::string_view::npos ? std::string() : std::string(path.substr(first));
}
} // namespace Game

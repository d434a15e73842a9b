/*
 * Works out where the application keeps its files, from environment variables with fixed
 * fallbacks, and creates folders on request. The home is resolved once and cached under a mutex;
 * Documents, Library and tmp are joined onto it. Caches and preferences look at the environment on
 * each call: they sit below the library folder when ORVAN_HOME is set, else in XDG folders of
 * their own.
 */
#include "Platform/Foundation/Folders.h"
#include "Platform/Foundation/Bundle.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace pal
{
    namespace
    {
        // Made on first use and never destroyed: a loading thread (the bundle cache's index)
        // may still ask for the home while the process runs its exit handlers.
        std::mutex& FoldersMutex()
        {
            static std::mutex* const mutex = new std::mutex;
            return *mutex;
        }
        std::string& HomeCache()
        {
            static std::string* const home = new std::string;
            return *home;
        }

        // A variable set to nothing counts as unset, so callers need one empty() test.
        std::string Env(const char* name)
        {
            const char* v = std::getenv(name);
            return v && *v ? std::string(v) : std::string();
        }

        // A folder named relative to the working folder, made absolute.
        std::string Absolute(std::string path)
        {
            if (path.empty() || path.front() == '/')
                return path;
            // When the working folder can't be read, the path is handed back still relative.
            char cwd[4096];
            if (!::getcwd(cwd, sizeof(cwd)))
                return path;
            std::string base = cwd;
            // The root folder already ends in a slash: "/" and "rel" give "/rel", while "/work"
            // and "rel" give "/work/rel".
            return base.back() == '/' ? base + path : base + "/" + path;
        }

        std::string UserHome()
        {
            std::string h = Env("HOME");
            return h.empty() ? std::string("/tmp") : Absolute(h);
        }

        std::string AppId()
        {
            std::string id = MainBundle().Identifier();
            return id.empty() ? std::string("orvan-player") : id;
        }
    }

    // Adds or drops a slash at the join, so "/a/" and "/b" give "/a/b". An absolute b is placed
    // below a and does not replace it.
    std::string JoinPath(const std::string& a, const std::string& b)
    {
        if (a.empty()) return b;
        if (b.empty()) return a;
        if (a.back() == '/') return b.front() == '/' ? a + b.substr(1) : a + b;
        return b.front() == '/' ? a + b : a + "/" + b;
    }

    std::string HomeFolder()
    {
        std::lock_guard<std::mutex> lock(FoldersMutex());
        if (HomeCache().empty())
        {
            std::string h = Env("ORVAN_HOME");
            if (h.empty())
            {
                std::string data = Env("XDG_DATA_HOME");
                if (data.empty())
                    data = UserHome() + "/.local/share";
                h = JoinPath(JoinPath(data, "orvan"), AppId());
            }
            // A relative home (HOME=relhome) is made absolute here, once: every
            // later join then names the same files.
            HomeCache() = Absolute(h);
        }
        // The copy is made while the lock is held, so a reset on another thread can't clear the
        // string midway.
        return HomeCache();
    }

    std::string DocumentsFolder() { return JoinPath(HomeFolder(), "Documents"); }
    std::string LibraryFolder() { return JoinPath(HomeFolder(), "Library"); }

    std::string CachesFolder()
    {
        if (Env("ORVAN_HOME").empty())
        {
            std::string c = Env("XDG_CACHE_HOME");
            if (c.empty())
                c = UserHome() + "/.cache";
            return JoinPath(JoinPath(c, "orvan"), AppId());
        }
        return JoinPath(LibraryFolder(), "Caches");
    }

    std::string PreferencesFolder()
    {
        if (Env("ORVAN_HOME").empty())
        {
            std::string c = Env("XDG_CONFIG_HOME");
            if (c.empty())
                c = UserHome() + "/.config";
            return JoinPath(JoinPath(c, "orvan"), AppId());
        }
        return JoinPath(LibraryFolder(), "Preferences");
    }

    std::string TemporaryFolder() { return JoinPath(HomeFolder(), "tmp"); }

    bool FileExists(const std::string& path)
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    }

    bool CreateFolders(const std::string& path)
    {
        if (path.empty())
            return false;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode);
        size_t slash = path.find_last_of('/');
        // For "/a/b/c" this asks for "/a/b", then "/a", whose only slash is at 0 and ends the
        // recursion. The result can be ignored: with a parent missing, mkdir below fails too.
        if (slash != std::string::npos && slash > 0)
            CreateFolders(path.substr(0, slash));
        // EEXIST covers another process making the folder after the stat, and a path such as
        // "a/b/", whose parent step has just made it.
        return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
    }

    void ResetFolderCache()
    {
        std::lock_guard<std::mutex> lock(FoldersMutex());
        HomeCache().clear();
    }
}

/*
 * Carries out file and folder operations with C streams and POSIX calls. Operations that take a
 * path first pass it through ToAbsolutePath, while an open file travels as a FILE pointer in
 * entry.file, set by Open and cleared by Close. Many failures are turned from errno into
 * entry.lastError, though simple queries just return false, 0 or an empty value. The stream has
 * one position, shared by positioned and sequential calls, so threads that share an entry must
 * take turns. The phone class at the end replaces the folder lookups and adds the no-backup
 * attribute.
 */
#include "Runtime/Core/Files/LocalFileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Platform/Helpers/DeviceInfo.h"
#include "Runtime/Core/Files/FilesInternal.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Core/Memory/Memory.h"

using namespace files_detail;

// Must be called before anything else can change errno. Codes without a case of their own, such as
// EEXIST or EINVAL, become kFileFailure.
FileError FileErrorFromErrno(int err)
{
    switch (err)
    {
        case 0: return kFileOk;
        case EPERM:
        case EACCES: return kFileAccessDenied;
        case ENOENT: return kFileNotFound;
        case EXDEV: return kFileCrossDevice;
        default: return kFileFailure;
    }
}

namespace
{
inline FILE* Stream(FileEntry& e) { return static_cast<FILE*>(e.file); }

std::string AbsolutePathOf(LocalFileSystemPosix* fs, const char* path)
{
    return fs->ToAbsolutePath(path);
}
} // namespace

bool LocalFileSystemPosix::Open(FileEntry& entry, FileOpenMode mode, uint32_t)
{
    entry.handler = this;
    entry.accessorHandler = this;
    std::string p = AbsolutePathOf(this, entry.path);
    FILE* f = nullptr;
    errno = 0;
    switch (mode)
    {
        case kFileOpenRead: f = std::fopen(p.c_str(), "rb"); break;
        // Write mode empties an existing file as soon as it is opened.
        case kFileOpenWrite: f = std::fopen(p.c_str(), "wb"); break;
        case kFileOpenReadWrite:
            // Mode r+b keeps the contents but cannot create a file, so w+b follows as the
            // fallback. Tried the other way round, w+b would empty a file that already exists.
            f = std::fopen(p.c_str(), "r+b");
            if (!f)
                f = std::fopen(p.c_str(), "w+b");
            break;
        case kFileOpenAppend:
            f = std::fopen(p.c_str(), "ab");
            // Moves to the end at once so that GetPosition reports the file size before the first
            // write, instead of depending on the C library's initial position for append streams.
            if (f)
                fseeko(f, 0, SEEK_END);
            break;
        // No fopen call runs for an unknown mode, so errno is set by hand to keep lastError from
        // reading as kFileOk.
        default: errno = EINVAL; break;
    }
    entry.file = f;
    entry.lastError = f ? kFileOk : FileErrorFromErrno(errno);
    return f != nullptr;
}

// Seeks and then reads, which leaves the stream position just after the bytes read. Reaching the
// end is not an error: with a 100-byte file, position 90 and size 20, it returns true with 10
// bytes, and at position 100 it returns true with 0.
bool LocalFileSystemPosix::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    FILE* f = Stream(entry);
    if (!f)
        return false;
    if (fseeko(f, off_t(position), SEEK_SET) != 0)
    {
        entry.lastError = FileErrorFromErrno(errno);
        return false;
    }
    size_t n = std::fread(buffer, 1, size_t(size), f);
    if (bytesRead)
        *bytesRead = n;
    if (std::ferror(f))
    {
        entry.lastError = FileErrorFromErrno(errno);
        std::clearerr(f);
        return false;
    }
    // Clears the end-of-file mark too, so that a later read can pick up data added to the file
    // since.
    std::clearerr(f);
    entry.lastError = kFileOk;
    return true;
}

bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    FILE* f = Stream(entry);
    if (!f)
        return false;
    size_t n = std::fread(buffer, 1, size_t(size), f);
    if (bytesRead)
        *bytesRead = n;
    if (std::ferror(f))
    {
        entry.lastError = FileErrorFromErrno(errno);
        std::clearerr(f);
        return false;
    }
    std::clearerr(f);
    entry.lastError = kFileOk;
    // Unlike ReadAt, a sequential read that yields no bytes returns false while lastError stays
    // kFileOk. A read loop can stop on that, and a request for 0 bytes also returns false.
    return n > 0;
}

bool LocalFileSystemPosix::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    FILE* f = Stream(entry);
    if (!f)
        return false;
    if (fseeko(f, off_t(position), SEEK_SET) != 0)
    {
        entry.lastError = FileErrorFromErrno(errno);
        return false;
    }
    // Write continues from the position just set and fills in the count and lastError.
    return Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    FILE* f = Stream(entry);
    if (!f)
        return false;
    // With size 0 the data pointer is never used, so it may be null and the call still succeeds.
    size_t n = size ? std::fwrite(data, 1, size_t(size), f) : 0;
    if (bytesWritten)
        *bytesWritten = n;
    // A short write counts as failure, but bytesWritten still tells how much the stream accepted.
    // Success may only mean that the bytes are in the stream's buffer; a full disk can show up as
    // late as Close.
    if (n != size || std::ferror(f))
    {
        entry.lastError = FileErrorFromErrno(errno);
        std::clearerr(f);
        return false;
    }
    entry.lastError = kFileOk;
    return true;
}

bool LocalFileSystemPosix::Close(FileEntry& entry)
{
    FILE* f = Stream(entry);
    if (!f)
        return true;
    // Cleared before fclose because the stream is unusable afterwards even if fclose fails. A
    // second Close then finds null and returns true.
    entry.file = nullptr;
    // fclose writes out what is still buffered, so a failure here can mean lost data.
    if (std::fclose(f) != 0)
    {
        entry.lastError = FileErrorFromErrno(errno);
        return false;
    }
    entry.lastError = kFileOk;
    return true;
}

bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, FileOrigin origin)
{
    FILE* f = Stream(entry);
    if (!f)
        return false;
    // Any origin other than current or end is taken as the start of the file.
    int whence = origin == kFileOriginCurrent ? SEEK_CUR : origin == kFileOriginEnd ? SEEK_END : SEEK_SET;
    if (fseeko(f, off_t(offset), whence) != 0)
    {
        entry.lastError = FileErrorFromErrno(errno);
        return false;
    }
    return true;
}

uint64_t LocalFileSystemPosix::GetPosition(FileEntry& entry)
{
    FILE* f = Stream(entry);
    if (!f)
        return 0;
    off_t p = ftello(f);
    return p < 0 ? 0 : uint64_t(p);
}

bool LocalFileSystemPosix::SetFileLength(FileEntry& entry, uint64_t size)
{
    int r;
    if (FILE* f = Stream(entry))
    {
        // Buffered writes must reach the file before it is cut. Flushed later, they could make it
        // grow again.
        std::fflush(f);
        r = ftruncate(fileno(f), off_t(size));
    }
    else
        r = truncate(AbsolutePathOf(this, entry.path).c_str(), off_t(size));
    entry.lastError = r == 0 ? kFileOk : FileErrorFromErrno(errno);
    return r == 0;
}

uint64_t LocalFileSystemPosix::GetFileLength(FileEntry& entry)
{
    struct stat st;
    if (FILE* f = Stream(entry))
    {
        // Without the flush, fstat would miss bytes that are still in the stream's buffer. A
        // result of 0 stands both for an empty file and for a failed query.
        std::fflush(f);
        if (fstat(fileno(f), &st) != 0)
            return 0;
        return uint64_t(st.st_size);
    }
    if (stat(AbsolutePathOf(this, entry.path).c_str(), &st) != 0)
        return 0;
    return uint64_t(st.st_size);
}

const std::string& LocalFileSystemPosix::GetHomeFolder()
{
    // The lookup runs once even with several threads, and the string is not changed afterwards, so
    // the returned reference stays valid as long as this object. HOME wins over the user database,
    // and if neither gives a folder the string stays empty.
    std::call_once(m_HomeOnce, [this] {
        const char* home = std::getenv("HOME");
        if (home)
            m_HomeFolder = home;
        else if (struct passwd* pw = getpwuid(getuid()))
            m_HomeFolder = pw->pw_dir ? pw->pw_dir : "";
    });
    return m_HomeFolder;
}

// With home folder /h, "~/a" becomes "/h/a". A path starting with '/' is returned as it is, null
// gives an empty string, and the rest is joined to the current directory of GetFileSystem().
std::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (!path)
        return std::string();
    if (path[0] == '/')
        return path;
    if (path[0] == '~')
        return GetHomeFolder() + (path + 1);
    return files_detail::JoinPath(GetFileSystem().GetCurrentDirectory(), path);
}

// Backslashes count as separators and trailing slashes are dropped first, so "/a/b/" and "\a\b"
// both give "/a". For "/a" the parent is an empty string with a true result. A bare name or "/"
// returns false and leaves parent as it was.
bool LocalFileSystemPosix::GetParentDirectory(const char* path, std::string& parent)
{
    std::string p = path;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    while (!p.empty() && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return false;
    parent = p.substr(0, slash);
    return parent.size() < p.size();
}

const char* LocalFileSystemPosix::GetFileName(const char* path)
{
    return LastPathComponent(path);
}

bool LocalFileSystemPosix::IsDirectory(FileEntry& entry)
{
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder.
    return stat(AbsolutePathOf(this, entry.path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LocalFileSystemPosix::IsSymbolicLink(FileEntry& entry)
{
    struct stat st;
    // lstat looks at the link itself, which also makes this work for a link whose target is gone.
    return lstat(AbsolutePathOf(this, entry.path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

DateTime LocalFileSystemPosix::GetLastModified(FileEntry& entry)
{
    struct stat st;
    if (stat(AbsolutePathOf(this, entry.path).c_str(), &st) != 0)
        return DateTime();
    return DateTime::FromSeconds(uint64_t(st.st_mtime));
}

bool LocalFileSystemPosix::IsLocked(FileEntry& entry)
{
    std::string p = AbsolutePathOf(this, entry.path);
    struct stat st;
    if (stat(p.c_str(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
    {
        FileEntryInfoList list;
        // A folder counts as locked as soon as one of its children does. Subfolders come back
        // through this method, so the whole tree may be searched.
        Enumerate(entry, list, false, nullptr, 0);
        for (const FileEntryInfo& info : list)
        {
            FileEntry child(info.path);
            if (child.handler && child.handler->IsLocked(child))
                return true;
        }
        return false;
    }
    // A file that exists but cannot be opened for reading is reported as locked.
    int fd = open(p.c_str(), O_RDONLY);
    if (fd < 0)
        return true;
    // Tries for an exclusive lock without waiting, which fails if a shared or exclusive lock is
    // held through another open of the file, even one in this process. The answer holds only for
    // that moment, as the trial lock is dropped at once.
    bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(fd, LOCK_UN);
    close(fd);
    return locked;
}

bool LocalFileSystemPosix::SetFileFlags(FileEntry&, uint32_t, uint32_t)
{
    return true;
}

bool LocalFileSystemPosix::CreateAsFile(FileEntry& entry)
{
    // Mode "w" also empties a file that is already there.
    FILE* f = std::fopen(AbsolutePathOf(this, entry.path).c_str(), "w");
    if (!f)
    {
        entry.lastError = FileErrorFromErrno(errno);
        return false;
    }
    std::fclose(f);
    return true;
}

bool LocalFileSystemPosix::CreateAsDirectory(FileEntry& entry)
{
    // Makes one level only: a missing parent gives kFileNotFound, and a folder that already exists
    // gives kFileFailure.
    if (mkdir(AbsolutePathOf(this, entry.path).c_str(), 0755) != 0)
    {
        entry.lastError = FileErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive)
{
    std::string p = AbsolutePathOf(this, entry.path);
    struct stat st, lst;
    bool isDir = stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    bool isLink = lstat(p.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
    // A link to a folder takes the unlink path below, so the link goes and the contents of its
    // target stay.
    if (isDir && !isLink)
    {
        if (recursive)
        {
            FileEntryInfoList list;
            // The children are listed in full before the first is deleted, so the folder is not
            // changed while it is being read.
            Enumerate(entry, list, false, nullptr, 0);
            for (const FileEntryInfo& info : list)
            {
                FileEntry child(info.path);
                if (child.handler)
                    child.handler->Delete(child, true);
            }
        }
        // Results from the children are not checked one by one. If one of them remains, rmdir
        // fails because the folder is not empty, and that failure is what the caller sees.
        if (rmdir(p.c_str()) != 0)
        {
            entry.lastError = FileErrorFromErrno(errno);
            return false;
        }
        return true;
    }
    if (unlink(p.c_str()) != 0)
    {
        entry.lastError = FileErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::ResolveSymbolicLink(FileEntry& entry, FileEntry& target)
{
    std::string p = AbsolutePathOf(this, entry.path);
    struct stat lst;
    if (lstat(p.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode))
    {
        char buffer[1024];
        ssize_t n = readlink(p.c_str(), buffer, sizeof(buffer));
        // A result that fills the whole buffer may have been cut short, so it is refused. That
        // also leaves room for the closing zero, which readlink does not write; the longest
        // accepted target is 1023 bytes.
        if (n < 0 || n >= ssize_t(sizeof(buffer)))
            return false;
        buffer[n] = 0;
        // Follows one link only, so the target may be a link itself.
        target.SetPath(buffer);
        return true;
    }
    // A path that is no link, or does not exist, resolves to itself.
    target.SetPath(entry.path);
    return true;
}

bool LocalFileSystemPosix::Lock(FileEntry& entry, FileLockMode mode)
{
    if (mode != kFileLockUnlock)
    {
        // The lock belongs to the open stream, so an entry without one is opened here, which
        // creates the file if it is missing.
        if (!Stream(entry) && !Open(entry, kFileOpenReadWrite, 0))
            return false;
        int op = (mode == kFileLockShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
        if (flock(fileno(Stream(entry)), op) == 0)
            return true;
        entry.lastError = FileErrorFromErrno(errno);
        // LOCK_NB makes a conflict fail at once instead of waiting. The stream is then closed even
        // if the caller had opened it before.
        Close(entry);
        return false;
    }
    FILE* f = Stream(entry);
    // Unlocking closes the entry as well, so a caller that wants to go on using the file must open
    // it again.
    if (f && flock(fileno(f), LOCK_UN) == 0)
        return Close(entry);
    return false;
}

bool LocalFileSystemPosix::Copy(FileEntry& from, FileEntry& to)
{
    FileAccessor src, dst;
    // The source is opened first, so a missing source does not empty or create the destination.
    if (!src.Open(from, kFileOpenRead) || !dst.Open(to, kFileOpenWrite))
        return false;
    uint64_t size = src.GetFileLength();
    if (size == 0)
        return true;
    // The buffer is never larger than the file or 65536 bytes. A 150000-byte file goes through in
    // pieces of 65536, 65536 and 18928 bytes when the reads come back full.
    size_t bufferSize = size < 65536 ? size_t(size) : 65536;
    uint8_t* buffer = static_cast<uint8_t*>(ORVAN_MALLOC(kMemTempAlloc, bufferSize));
    uint64_t written = 0;
    bool ok = true;
    while (written < size)
    {
        uint64_t got = 0, put = 0;
        if (!src.Read(bufferSize, buffer, &got) || !dst.Write(got, buffer, &put))
        {
            ok = false;
            break;
        }
        written += put;
    }
    ORVAN_FREE(kMemTempAlloc, buffer);
    // Closing is part of the result because buffered data may fail to reach the disk only then.
    return ok && dst.Close();
}

bool LocalFileSystemPosix::Move(FileEntry& from, FileEntry& to)
{
    // rename replaces an existing destination file and does not copy between file systems. That
    // case gives kFileCrossDevice, recorded in from only.
    int r = rename(AbsolutePathOf(this, from.path).c_str(), AbsolutePathOf(this, to.path).c_str());
    from.lastError = r == 0 ? kFileOk : FileErrorFromErrno(errno);
    return r == 0;
}

bool LocalFileSystemPosix::ExistsUnless(FileEntry& entry, uint32_t value)
{
    // Bit 0 of value rules this handler out: 1 or 3 returns false without a look at the disk, 2
    // still checks.
    if (value & 1)
        return false;
    return Exists(entry);
}

static bool EnumerateLocal(LocalFileSystemPosix* fs, const char* path, FileEntryInfoList& list, bool recursive, uint32_t flags)
{
    std::string abs = fs->ToAbsolutePath(path);
    DIR* dir = opendir(abs.c_str());
    if (!dir)
        return false;
    // Two prefixes run side by side: base keeps the caller's spelling for the listed paths,
    // absBase serves the system calls. Listing "Data" thus yields "Data/a.txt" and not an absolute
    // path.
    std::string base = path;
    if (base.empty() || base.back() != '/')
        base += '/';
    std::string absBase = abs;
    if (absBase.empty() || absBase.back() != '/')
        absBase += '/';
    bool ok = true;
    while (struct dirent* d = readdir(dir))
    {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        std::string childPath = base + d->d_name;
        // A path that does not fit the entry buffer would name another file.
        if (childPath.size() > kMaxFilePathLength)
            continue;
        std::string childAbs = absBase + d->d_name;
        FileEntryInfo info;
        info.SetPath(childPath.c_str());
        struct stat st, lst;
        // stat fails for a link whose target is gone, yet the link is still listed. For a link to
        // a folder isDirectory is true, so a recursive walk goes into it.
        if (stat(childAbs.c_str(), &st) == 0)
        {
            info.isDirectory = S_ISDIR(st.st_mode);
            info.lastModified = DateTime::FromSeconds(uint64_t(st.st_mtime));
        }
        if (lstat(childAbs.c_str(), &lst) == 0)
            info.isSymbolicLink = S_ISLNK(lst.st_mode);
        info.isHidden = d->d_name[0] == '.';
        // A folder that is filtered out is not entered either, so nothing below it is listed.
        if (IsFilteredFileEntry(d->d_name, info.isDirectory, info.isHidden, flags))
            continue;
        list.push_back(info);
        // A folder is listed before its contents. If a subfolder cannot be read, the walk stops
        // with false, and the entries found so far stay in the list.
        if (recursive && info.isDirectory && !EnumerateLocal(fs, childPath.c_str(), list, recursive, flags))
        {
            ok = false;
            break;
        }
    }
    closedir(dir);
    return ok;
}

bool LocalFileSystemPosix::Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, void*, uint32_t filterFlags)
{
    return EnumerateLocal(this, entry.path, list, recursive, filterFlags);
}

bool LocalFileSystemPosix::Exists(FileEntry& entry)
{
    // access follows links, so a link with a missing target does not exist here although
    // IsSymbolicLink returns true for it.
    return access(AbsolutePathOf(this, entry.path).c_str(), F_OK) == 0;
}

std::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    char buffer[kFilePathBufferSize];
    if (getcwd(buffer, sizeof(buffer)))
        return buffer;
    return std::string();
}

std::string LocalFileSystemPosix::GetApplicationPath()
{
    return GetApplicationContentsPath();
}

std::string LocalFileSystemPosix::GetManagedPath()
{
    return files_detail::JoinPath(GetDataPath(), "Managed");
}

std::string LocalFileSystemPosix::GetDataPath()
{
    // GetApplicationPath is virtual, so a subclass that overrides it moves this folder and the
    // managed one along with it.
    return files_detail::JoinPath(GetApplicationPath(), "Data");
}

std::string LocalFileSystemPosix::GetCachesPath()
{
    return files_detail::JoinPath(GetHomeFolder(), ".cache");
}

std::string LocalFileSystemPosix::GetUserConfigPath()
{
    // HOME is read afresh on each call, without GetHomeFolder's fallback to the user database, and
    // an unset or empty value gives an empty path.
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return std::string();
    std::string folder = files_detail::JoinPath(home, ".config/orvan3d");
    struct stat st;
    if (!(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
    {
        ::PrintConsole("Creating user config folder: %s\n", folder.c_str());
        // Creates only the last level, with access for the owner alone. The path is returned
        // whatever mkdir reports.
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

// ------------------------------------------------------------------ phone

bool LocalFileSystemiPhone::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    LocalFileSystemPosix::SetFileFlags(entry, mask, value);
    const uint32_t kBackupBits = kFileFlagDontBackup | kFileFlagDontBackupAlt;
    // With only kFileFlagDontBackup in the mask the attribute can be set but not cleared: value 0
    // returns true and changes nothing. With kFileFlagDontBackupAlt in the mask, value 0 clears
    // it.
    if ((mask & kBackupBits) && ((mask & kFileFlagDontBackupAlt) || (value & kBackupBits)))
        return SetFileNoBackupAttribute(ToAbsolutePath(entry.path).c_str(), (value & kBackupBits) != 0);
    return true;
}

std::string LocalFileSystemiPhone::GetApplicationContentsPath()
{
    return BundlePath();
}

std::string LocalFileSystemiPhone::GetApplicationPath()
{
    return GetApplicationContentsPath();
}

std::string LocalFileSystemiPhone::GetCachesPath()
{
    return CachesPath();
}

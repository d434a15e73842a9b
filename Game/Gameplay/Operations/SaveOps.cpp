#include "Game/Gameplay/Operations/SaveOps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/NotificationManager.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Utilities/Storage/FileStore.h"

namespace Game
{
namespace
{
namespace fs = std::filesystem;

// fsync of a file or folder by path: it flushes whatever any descriptor wrote.
bool SyncPath(const fs::path& path, bool folder)
{
    int fd;
    do
        fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    // Some file systems cannot flush a folder; their renames are as durable as they get.
    const bool ok = rc == 0 || (folder && (errno == EINVAL || errno == ENOTSUP));
    ::close(fd);
    return ok;
}

// The backup's second name while it is being made; a crash can leave it behind.
std::string BackupLinkName(const std::string& backup) { return backup + ".new"; }

class StoreSaveFiles final : public ISaveFiles
{
public:
    bool Write(const std::string& text, const std::string& name, bool encrypt) override { return FileStore::WriteText(text, name, encrypt, true); }
    bool Exists(const std::string& name) override { return FileStore::Exists(name); }
    bool Flush(const std::string& name) override { return SyncPath(FileStore::GetPath(name), false); }
    bool KeepAsBackup(const std::string& main, const std::string& backup) override
    {
        // A second name for the main file's data, then that name over the backup:
        // the old backup stays until the new one is whole.
        std::error_code ec;
        const fs::path from = FileStore::GetPath(main);
        const fs::path link = FileStore::GetPath(BackupLinkName(backup));
        fs::remove(link, ec);
        ec.clear();
        fs::create_hard_link(from, link, ec);
        if (ec)
        {
            ec.clear();
            // A copy is new data: on the device before it replaces the old backup.
            fs::copy_file(from, link, fs::copy_options::overwrite_existing, ec);
            if (ec || !SyncPath(link, false))
            {
                fs::remove(link, ec);
                return false;
            }
        }
        fs::rename(link, FileStore::GetPath(backup), ec);
        if (ec)
            fs::remove(link, ec);
        return !ec;
    }
    bool Replace(const std::string& source, const std::string& target) override
    {
        std::error_code ec;
        fs::rename(FileStore::GetPath(source), FileStore::GetPath(target), ec);
        return !ec;
    }
    bool Delete(const std::string& name) override { return FileStore::Delete(name); }
    bool FlushFolder() override { return SyncPath(fs::path(FileStore::GetPath(PlayerSaveSettings::kPrimaryFileName)).parent_path(), true); }
    bool HoldFolder() override { return SaveOps::HoldSaveFolder(); }
    void DeleteStaleTemporaries() override
    {
        std::optional<std::vector<std::string>> files = FileStore::ListFiles("");
        if (!files)
            return;
        const std::string link = BackupLinkName(PlayerSaveSettings::kBackupFileName);
        for (const std::string& f : *files)
            if (SaveOps::IsTemporaryName(f) || f == link)
                FileStore::Delete(f);
    }
};

void SetAside(ISaveFiles& files, const std::string& name)
{
    const std::string damaged = name + PlayerSaveSettings::kDamagedSuffix;
    if (files.Replace(name, damaged))
        LogWarning("Saving the player: the unreadable file " + name + " is kept as " + damaged);
    else
        LogError("Saving the player: the unreadable file " + name + " could not be kept as " + damaged + "; it is replaced");
}
} // namespace

bool SaveOps::HoldSaveFolder()
{
    struct FolderLock
    {
        std::string path;
        bool held;
    };
    // Kept for the process's life: the lock goes with the process.
    static auto* s_Locks = new std::vector<FolderLock>();
    const std::string path = FileStore::GetPath(kLockFileName);
    for (const FolderLock& lock : *s_Locks)
        if (lock.path == path)
            return lock.held;
    bool held = true;
    int fd;
    do
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    // A folder that cannot hold the lock file fails its saves with their own errors.
    if (fd >= 0)
    {
        int rc;
        do
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0 && errno == EWOULDBLOCK)
        {
            held = false;
            ::close(fd);
            LogError(kFolderTaken + fs::path(path).parent_path().string());
        }
    }
    s_Locks->push_back(FolderLock{path, held});
    return held;
}

bool& SaveOps::StaleTemporariesDeleted()
{
    static bool deleted = false;
    return deleted;
}

std::shared_ptr<ISaveFiles>& ISaveFiles::Current()
{
    static auto* files = new std::shared_ptr<ISaveFiles>(std::make_shared<StoreSaveFiles>());
    return *files;
}

std::string SaveOps::NewTemporaryName()
{
    static std::random_device device;
    static std::mt19937_64 bits(static_cast<uint64_t>(device()) << 32 ^ device());
    const uint64_t a = bits(), b = bits();
    uint8_t bytes[16];
    for (int i = 0; i < 8; ++i)
    {
        bytes[i] = static_cast<uint8_t>(a >> (8 * i));
        bytes[8 + i] = static_cast<uint8_t>(b >> (8 * i));
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);   // a random (version 4) GUID
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0F];
    }
    return text;
}

bool SaveOps::IsTemporaryName(const std::string& name)
{
    if (name.size() != 36)
        return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

void SaveOps::Save(Player* player)
{
    Player& record = Deref(player);
    // Pending notifications go with the save, so a restart can schedule them again.
    if (const Core::NotificationManager* scheduler = Core::NotificationManager::Scheduler())
        for (const Core::NotificationManager::Scheduled& n : scheduler->Pending)
            if (!n.Key.empty())
                record.notificationTexts[n.Key] = n.StoredText();
    record.savedTime = App::ServiceRegistry::Clock().GetUnixTime();
    // The time the player was last seen: the next start credits the gap from here.
    record.awayMarkA = record.savedTime;
    const std::string text = PlayerJson::Write(record);

    ISaveFiles& files = Deref(ISaveFiles::Current().get());
    if (!files.HoldFolder())
    {
        LogError(kNotSaved);
        return;
    }
    if (!StaleTemporariesDeleted())
    {
        StaleTemporariesDeleted() = true;
        files.DeleteStaleTemporaries();
    }
    const std::string temporary = NewTemporaryName();
    const std::string main = PlayerSaveSettings::kPrimaryFileName;
    const std::string backup = PlayerSaveSettings::kBackupFileName;
    if (!files.Write(text, temporary, PlayerSaveSettings::Encrypted()))
    {
        LogError(kWriteFailed + temporary);
        files.Delete(temporary);
        return;
    }
    if (!files.Exists(temporary))
    {
        LogError(kWrittenMissing + temporary);
        return;
    }
    if (!files.Flush(temporary))
    {
        LogError(kFlushFailed + temporary);
        files.Delete(temporary);
        return;
    }
    // A main file the load could not use is no backup: it is kept beside the
    // saves, and the backup the load fell back to stays as it is. Both unreadable:
    // both are kept aside.
    PlayerSaveLoader::Unreadable& unreadable = PlayerSaveLoader::UnreadableFiles();
    bool keepMain = files.Exists(main);
    if (unreadable.primary && keepMain)
    {
        keepMain = false;
        SetAside(files, main);
    }
    if (unreadable.backup && files.Exists(backup))
        SetAside(files, backup);
    unreadable = PlayerSaveLoader::Unreadable{};
    if (keepMain && !files.KeepAsBackup(main, backup))
    {
        LogError(kBackupFailed + main);
        files.Delete(temporary);
        return;
    }
    if (!files.Replace(temporary, main))
    {
        // The main file still holds the previous save, and so does the backup.
        LogError(kReplaceFailed + main);
        files.Delete(temporary);
        return;
    }
    // Both files are whole on the device already; until the folder is flushed a
    // power cut may bring back the previous names, which still read.
    if (!files.FlushFolder())
        LogError(kFolderFlushFailed + main);
}

bool SaveOps::WriteJsonFile(const std::string& text)
{
    if (FileStore::WriteText(text, kJsonFileName, PlayerSaveSettings::Encrypted(), true))
        return true;
    LogError(std::string(kJsonWriteFailed) + kJsonFileName);
    return false;
}

void SaveNow(std::shared_ptr<Player> player) { SaveOps::Save(player.get()); }
} // namespace Game

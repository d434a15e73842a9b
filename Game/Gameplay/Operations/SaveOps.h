#pragma once
// Saving the player record: its JSON text goes to a fresh temporary file, which
// is checked and flushed to the device, then rotated into place. The previous
// save becomes the backup and the new one the main file, each by one atomic
// rename, and the folder is flushed last, so at every moment, a power cut
// included, the main file or the backup holds a whole save the loader can read;
// a failed step logs its error and leaves the files it had not yet touched.
// Temporary files an earlier run left behind are deleted by the first save.
#include <memory>
#include <string>

#include "Game/Generic/JsonHelper.h"
#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;

// The file steps of a save, under the persistent data folder.
class ISaveFiles
{
public:
    virtual ~ISaveFiles() = default;
    // Written whole, flushed and closed before the answer.
    virtual bool Write(const std::string& text, const std::string& name, bool encrypt) = 0;
    virtual bool Exists(const std::string& name) = 0;
    // The file's content is on the device, not only in the system's cache, before
    // any rename makes it the save: a rename can reach the disk before the data.
    virtual bool Flush(const std::string& name) = 0;
    // The main file becomes the backup as well, the old backup replaced in one step.
    virtual bool KeepAsBackup(const std::string& main, const std::string& backup) = 0;
    // Replaces the target in one step.
    virtual bool Replace(const std::string& source, const std::string& target) = 0;
    virtual bool Delete(const std::string& name) = 0;
    // The folder's entries (the renames) are on the device.
    virtual bool FlushFolder() = 0;
    // Deletes temporary save files that no save of this run is writing.
    virtual void DeleteStaleTemporaries() = 0;
    // Whether this process may write the folder (no other player holds it).
    virtual bool HoldFolder() { return true; }

    // The file store's form unless a test sets another.
    static std::shared_ptr<ISaveFiles>& Current();
};

struct SaveOps
{
    // Error texts, one per failing step.
    static constexpr const char* kWriteFailed = "Saving the player: the temporary file could not be written: ";
    static constexpr const char* kWrittenMissing = "Saving the player: the written temporary file is missing: ";
    static constexpr const char* kFlushFailed = "Saving the player: the temporary file could not be flushed to the device: ";
    static constexpr const char* kBackupFailed = "Saving the player: the current save could not be kept as the backup: ";
    static constexpr const char* kReplaceFailed = "Saving the player: the new save could not replace the main file: ";
    static constexpr const char* kFolderFlushFailed = "Saving the player: the save folder could not be flushed to the device: ";

    static void Save(Player* player);
    // Two players on one save folder would interleave their saves: the first to
    // ask holds the folder (a lock on a file beside the saves, for the process's
    // life); a later one is told so once and none of its saves writes anything.
    static constexpr const char* kLockFileName = "PlayerSave.lock";
    static constexpr const char* kFolderTaken = "Player save: another player is using the save folder; this one does not save: ";
    static constexpr const char* kNotSaved = "Saving the player: another player holds the save folder; nothing is written";
    static bool HoldSaveFolder();
    // A new temporary name: a random GUID's text (8-4-4-4-12 hexadecimal digits).
    static std::string NewTemporaryName();
    static bool IsTemporaryName(const std::string& name);
    // Whether this run's first save has deleted the earlier runs' temporary files.
    static bool& StaleTemporariesDeleted();

    // One object's JSON in a file of its own beside the saves (encrypted as the
    // saves are, replacing the last one); a failed write is logged and false.
    static constexpr const char* kJsonFileName = "ObjectDump.json";
    static constexpr const char* kJsonWriteFailed = "Writing the JSON file failed: ";
    static bool WriteJsonFile(const std::string& text);
};

// Writes its value's JSON to the fixed file when run.
template <class T>
class WriteJsonFileOperation final : public IGameOperation
{
public:
    explicit WriteJsonFileOperation(std::shared_ptr<const T> value) : m_Value(std::move(value)) {}
    OrvanEngine::Enumerator Run() override
    {
        return [](std::shared_ptr<const T> value) -> OrvanEngine::Enumerator {
            SaveOps::WriteJsonFile(JsonHelper::Serialize(Deref(value.get())));
            co_return;
        }(m_Value);
    }

private:
    std::shared_ptr<const T> m_Value;
};

void SaveNow(std::shared_ptr<Player> player);
using SaveOperation = ImmediateOperation<&SaveNow, std::shared_ptr<Player>>;
} // namespace Game

#pragma once
// Reading the player record back: the primary save, else the backup, else the
// template resource; the save-format version checked, older saves migrated
// step by step. Loading only reads: no save file is ever deleted or rewritten.
// The builder puts a record together for the cheat menu and tests, and holds
// the wipe of all local data.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Text.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
class Inventory;
class CharacterPrototypeRegistry;

struct PlayerSaveSettings
{
    static constexpr int32_t kCurrentVersion = Player::kCurrentVersion;
    static constexpr const char* kPrimaryFileName = "PlayerSave.json";
    static constexpr const char* kBackupFileName = "PlayerSave.backup.json";
    static constexpr const char* kTemplatePath = "Config/PlayerTemplate";
    // A damaged file the loader could not use is kept beside the saves under its
    // name with this suffix when the next save replaces it.
    static constexpr const char* kDamagedSuffix = ".damaged";
    // Floor numbers wrap over the floor table, so no table bounds them; this one
    // keeps a number far beyond any played floor from overflowing its next step.
    static constexpr int32_t kLargestFloorIndex = 1000000;
    // The most coins a kept offline gain may pay: the largest whole number a double holds exactly.
    static constexpr double kLargestOfflineCoins = 9007199254740992.0;
    static bool& MigrationsEnabled();
    // Passed to the file store's read.
    static bool& Encrypted();
};

// The parse status of one save text.
enum class PlayerParseStatus : int32_t
{
    NotSet = 0,
    Current = 1,
    Migrated = 2,
    TemplateInstead = 3,
    Marker = 4,
    EmptyOldTemplate = 5,
    NoRecord = 6,
};

struct PlayerSaveLoader
{
    // The files, else the template (its version stamped).
    static PlayerRef Load();
    static PlayerRef LoadFromFiles();
    static PlayerRef ParseBoth(const std::string& primaryPath, bool encrypted, const std::string& backupPath);
    // A text that cannot be parsed is logged with the error (its offset), never the text.
    static PlayerRef Parse(const NullableText& text, PlayerParseStatus& status);
    // The same, the error handed back instead of logged.
    static PlayerRef Parse(const NullableText& text, PlayerParseStatus& status, std::string* error);
    // Which save files the last load found but could not use; the next save keeps
    // each beside the saves as a damaged copy instead of replacing a good file with it.
    struct Unreadable
    {
        bool primary = false;
        bool backup = false;
    };
    static Unreadable& UnreadableFiles();
    // The template resource as stored (the version is left as it is); none when
    // the resource is missing or does not read.
    static PlayerRef LoadTemplate();
    // The cheat menu's complete record: the template at level 50 with 25 of
    // currency 2, every ability and runestone of up to level 50, every progress
    // id and the flags set up. The null-reference error without a template.
    static PlayerRef CreateMaxed();
    static constexpr int32_t kMaxedLevel = 50;
    // The counts the maxed record starts both of its keyed count tables with.
    static OrderedDict<std::string, int32_t>& MaxedCounts();
    // The marker document a save file may hold instead of a record.
    static bool IsErrorText(std::string_view text);
    static std::string MigrateText(int32_t storedVersion, const std::string& text);
    // Runs the steps the record's stored version needs; false when one failed.
    static bool MigrateRecord(Player& record, const std::string& text);
    static void MigrateV3(Player& record);
    static void MigrateV4(Player& record);
    static void MigrateV7(Player& record);
    static void MigrateV8(Player& record);
    static void RemoveRetiredProgressId(LevelRecord& record);

    // The problems of a record the game ships (the template): no character, a
    // character whose prototype the registry lacks, an item the catalogue
    // lacks, a currency kind without an entry, or a version other than the current one.
    static std::vector<std::string> CheckRecord(const Player& record, const Inventory& items, const CharacterPrototypeRegistry& prototypes);

    // The version-8 step removes this id from the number list and its text from the
    // keyed table. Progress ids are names from the configuration here, so a save of
    // this game holds neither and the step changes nothing.
    static constexpr int32_t kRetiredProgressId = 23;
    static constexpr const char* kMarkerMessage = "Player save: the file holds the error marker document, not a record.";
    static constexpr const char* kParseError = "Player save: the text could not be read: ";
    static constexpr const char* kRepairLead = "Player save: repaired on load: ";
    static constexpr const char* kBothFailed = "Player save: neither save could be read: ";
    static constexpr const char* kOneFailed = "Player save: a save could not be read: ";
    static constexpr const char* kPrimaryLead = "; primary ";
    static constexpr const char* kBackupLead = "; backup ";
    static constexpr const char* kFileLead = "; file ";
    static constexpr const char* kUsingPrimary = "Player save: the primary save is used";
    static constexpr const char* kUsingBackup = "Player save: the backup save is used";
    static constexpr const char* kPrimaryReplacedByTemplate =
        "Player save: the primary save is a version-0 record without characters; the template record replaces it";
    static constexpr const char* kBackupReplacedByTemplate =
        "Player save: the backup save is a version-0 record without characters; the template record replaces it";
    static constexpr const char* kUsingTemplate = "Player save: no save could be used; the template record is used";
    static constexpr const char* kNoTemplate = "Player save: no save could be used and the template record is missing; a blank record is used";
    static constexpr const char* kMigrationStepFailed = "Player save: a migration step failed: ";
    static constexpr const char* kNoCharacterLeftError = "Player save: no character of the save has a prototype that still exists; the record takes the template's characters";
};

// The keys the migrations and the flag set-up work with.
struct FlagSetup
{
    static const std::vector<std::vector<std::string>>& BaseFlagLists();
    static const std::vector<std::string>& CompletionFlags();
    static constexpr int32_t kCompletionUnlockId = 14;
    // Every key of the base lists that the record lacks.
    static void AddBaseFlags(Player& player);
    static void ApplyCompletionGrant(Player& player);
    static void SetUp(Player& player);
};

class PlayerBuilder
{
public:
    // useCurrent: the game model's record (none: the null-reference error); else
    // a wipe of all local data and a fresh record from the template.
    explicit PlayerBuilder(bool useCurrent);
    // Deletes all preferences once, then every file of the persistent data
    // folder; a folder that cannot be listed still loses the preferences. A file
    // that cannot be deleted is logged as an error and the wipe goes on.
    // Then the template record, its version stamped.
    static PlayerRef WipeAndCreate();
    static void DeleteAllPreferences();
    static constexpr const char* kDeleteFailed = "Wiping local data: could not delete the file \"";

    PlayerBuilder& SetFlag101();
    PlayerBuilder& SetCurrency(CurrencyKind kind, double amount);
    PlayerBuilder& SetUseCount(int32_t count);
    PlayerBuilder& SetOption(int64_t value);
    // When asked, the option takes the configured value.
    PlayerBuilder& SetOptionFromConfiguration(bool asked);
    static int64_t& ConfiguredOption();
    PlayerBuilder& SetFloorNumber(int32_t number);
    PlayerBuilder& SetLevelRecordCount(int32_t count);
    // Every character's item in each equipment slot of the kind takes the item level.
    PlayerBuilder& SetEquippedLevel(EquipmentSlotKind slot, int32_t level);
    // Every character gets one new stack of the catalogue item at the level in its item list.
    PlayerBuilder& AddItemToEveryone(const std::string& itemId, int32_t level);
    // The record; the inventory leaves the gameplay registry, so that the game
    // that takes the record registers its own.
    PlayerRef Result();

private:
    PlayerRef m_Player;
};
} // namespace Game

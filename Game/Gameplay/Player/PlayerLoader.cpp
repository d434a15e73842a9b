/*
 * Turns save files into a playable player record and sets that record up for play. Loading tries
 * the primary file, then the backup, then the built-in template, and a text of an older version
 * passes through the migration steps before it is stamped with the current one.
 * Player::InitializeAfterLoad then works on the parsed record: it drops broken entries, repairs
 * numbers, links the owned sub-objects back to the record and grants waiting rewards. The flag
 * helpers are shared by the migration steps and the maxed test record, so a change to the base
 * flags reaches both. The builder at the end either edits the running game's player in place or
 * wipes the stored data and starts from the template.
 */
#include "Game/Gameplay/Player/PlayerLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Abilities/PerkTriggerService.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PresentationTables.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Gameplay/Player/AttentionBadges.h"
#include "Game/Gameplay/Player/NullEntries.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Player/RewardQueue.h"
#include "Game/Gameplay/Rewards/RewardMerge.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Utilities/Storage/FileStore.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Resources.h"

namespace Game
{
// Returned by reference, so a caller may switch it for the whole process. While it is off, Parse
// does not carry an older save forward but reads the template in its place (status
// TemplateInstead).
bool& PlayerSaveSettings::MigrationsEnabled()
{
    static bool s_Enabled = true;
    return s_Enabled;
}
// LoadFromFiles passes this value to ParseBoth, which uses it for the primary and the backup
// alike: the two files have to be stored in the same form.
bool& PlayerSaveSettings::Encrypted()
{
    static bool s_Encrypted = true;
    return s_Encrypted;
}

namespace
{
constexpr int32_t kCurrentSaveVersion = PlayerSaveSettings::kCurrentVersion;

// An empty string stands for a template that is missing or has no bytes. LoadTemplate tests for it
// before parsing.
std::string PlayerTemplateText()
{
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset =
        SoftCast<OrvanEngine::TextAsset>(ResourceUtil::LoadChecked(PlayerSaveSettings::kTemplatePath, false));
    if (!asset)
        return std::string();
    const OrvanEngine::Ref<OrvanEngine::Array<uint8_t>> bytes = asset->get_bytes();
    if (bytes.IsNullReference())
        return std::string();
    // Built from pointer and length, so the bytes need no terminating zero.
    return std::string(reinterpret_cast<const char*>(bytes->begin()), static_cast<size_t>(bytes->Length()));
}

// Decides only whether the migration messages are logged. The migrations themselves run either
// way.
bool LoaderIsPlaying() { return OrvanEngine::Application::get_isPlaying(); }

// One save file read and parsed; failed when it gave no record for want of a
// usable text or on an error (whose message, naming the file, is collected).
// The text itself is never part of a message: a save holds the account's token.
struct FileAttempt
{
    // A file that does not exist leaves failed at false, so a first start without saves logs no
    // error and marks nothing unreadable.
    bool exists = false;
    bool failed = false;
    // Tells apart the cases in which record is null: a marker document also gives no record, but
    // it is not a failure.
    PlayerParseStatus status = PlayerParseStatus::NotSet;
    PlayerRef record;
};

// An error message is short: one that quotes a long value is cut.
std::string ShortError(std::string message)
{
    // Counted in bytes: a message of 250 comes out as 203, the first 200 and three dots.
    constexpr size_t kLimit = 200;
    if (message.size() > kLimit)
        message = message.substr(0, kLimit) + "...";
    return message;
}

// Reads and parses one file without letting a standard exception out. What went wrong is added to
// errors, so that ParseBoth can report both files in a single log line.
FileAttempt TrySaveFile(const std::string& path, bool encrypted, std::vector<std::string>& errors)
{
    FileAttempt attempt;
    attempt.exists = FileStore::ExistsAtPath(path);
    if (!attempt.exists)
        return attempt;
    try
    {
        const NullableText text = FileStore::ReadTextAtPath(path, encrypted);
        std::string parseError;
        // No return here: Parse takes the null text, answers NoRecord and leaves parseError empty,
        // so failed is set below and no second message is added.
        if (!text)
            errors.push_back("the file \"" + path + "\" could not be read or decrypted");
        attempt.record = PlayerSaveLoader::Parse(text, attempt.status, &parseError);
        // Only NoRecord is a failure. Marker and EmptyOldTemplate may come with a null record too,
        // and then the file is not reported as unreadable.
        attempt.failed = attempt.status == PlayerParseStatus::NoRecord;
        // At most one of the two messages is added: the parser's own error comes first, and the
        // size is given only for a text that parsed but held no characters.
        if (!parseError.empty())
            errors.push_back("the file \"" + path + "\" could not be parsed: " + ShortError(parseError));
        else if (attempt.failed && text)
            errors.push_back("the file \"" + path + "\" holds no record with characters (" + std::to_string(text->size()) + " bytes)");
    }
    catch (const std::exception& e)
    {
        // Parse hands back its parsing errors through parseError, so what arrives here comes
        // mainly from reading the file.
        errors.push_back("the file \"" + path + "\": " + ShortError(ErrorMessage(e)));
        attempt.failed = true;
        attempt.record = nullptr;
    }
    return attempt;
}

// Two errors "a" and "b" give "a; b"; an empty list gives an empty text.
std::string JoinedErrors(const std::vector<std::string>& errors)
{
    std::string out;
    for (const std::string& e : errors)
        out += (out.empty() ? "" : "; ") + e;
    return out;
}

// The parts of the statistics record the loader and the repair work with.
int32_t& LevelCount(LevelRecord& r) { return r.CompletedCount; }
double& LevelMaximum(LevelRecord& r) { return r.BestFactor; }
std::vector<int32_t>& LevelIdList(LevelRecord& r) { return r.DefeatedCategories; }
OrderedDict<std::string, int32_t>& LevelKeyedTable(LevelRecord& r) { return r.ActionCountsByKind; }
} // namespace

// ---- Loading ----------------------------------------------------------------------
PlayerRef PlayerSaveLoader::Load()
{
    // Load does not return null: after the files comes the template, and after the template a
    // default-built record. A record from the files already carries the current version.
    if (PlayerRef record = LoadFromFiles())
        return record;
    PlayerRef record = LoadTemplate();
    if (record)
        Log(kUsingTemplate);
    else
    {
        LogError(kNoTemplate);
        // Last resort: a record with nothing but its defaults. It has no characters from a
        // template, and InitializeAfterLoad tries the template again for them.
        record = std::make_shared<Player>();
    }
    // Overwrites whatever version the template text holds, so that this record is not taken for an
    // old save the next time it is read.
    record->version = kCurrentSaveVersion;
    return record;
}

// Gives null when neither file yields a record; the fallback to the template is left to Load.
PlayerRef PlayerSaveLoader::LoadFromFiles()
{
    // Said at the start, before any save is refused for it.
    if (ISaveFiles* files = ISaveFiles::Current().get())
        files->HoldFolder();
    return ParseBoth(FileStore::GetPath(PlayerSaveSettings::kPrimaryFileName), PlayerSaveSettings::Encrypted(),
                     FileStore::GetPath(PlayerSaveSettings::kBackupFileName));
}

// Describes the most recent ParseBoth only. The flags are kept for the process and replaced on the
// next call, so read them before parsing another pair.
PlayerSaveLoader::Unreadable& PlayerSaveLoader::UnreadableFiles()
{
    static Unreadable s_Unreadable;
    return s_Unreadable;
}

// The backup is opened only when the primary gave no record, whether it is missing, unreadable or
// a marker document. Null means that neither gave one.
PlayerRef PlayerSaveLoader::ParseBoth(const std::string& primaryPath, bool encrypted, const std::string& backupPath)
{
    std::vector<std::string> errors;
    Unreadable& unreadable = UnreadableFiles();
    // Cleared before the first read, so that a primary that loads well does not leave the flags of
    // an earlier attempt standing.
    unreadable = Unreadable{};
    const FileAttempt primary = TrySaveFile(primaryPath, encrypted, errors);
    if (primary.record)
    {
        // The primary has won: the backup is not read, errors collected so far are not logged, and
        // both unreadable flags stay false.
        Log(primary.status == PlayerParseStatus::EmptyOldTemplate ? kPrimaryReplacedByTemplate : kUsingPrimary);
        return primary.record;
    }
    const FileAttempt backup = TrySaveFile(backupPath, encrypted, errors);
    unreadable.primary = primary.failed;
    // The backup is flagged only together with the primary. A backup that fails beside a missing
    // primary is logged below but leaves both flags false.
    unreadable.backup = primary.failed && backup.failed;
    if (primary.failed && backup.failed)
        LogError(std::string(kBothFailed) + JoinedErrors(errors) + kPrimaryLead + primaryPath + kBackupLead + backupPath);
    else if (primary.failed)
        LogError(std::string(kOneFailed) + JoinedErrors(errors) + kFileLead + primaryPath);
    else if (backup.failed)
        LogError(std::string(kOneFailed) + JoinedErrors(errors) + kFileLead + backupPath);
    // Reached with the primary's failure already logged, so the log reads in order: what failed,
    // then what is used instead.
    if (backup.record)
        Log(backup.status == PlayerParseStatus::EmptyOldTemplate ? kBackupReplacedByTemplate : kUsingBackup);
    return backup.record;
}

// Asks only whether the text is the marker document and builds no record. Text that is not valid
// JSON raises inside the parser and counts as no marker.
bool PlayerSaveLoader::IsErrorText(std::string_view text)
{
    try
    {
        bool marker = false;
        json_detail::Parse(text, 0, true, [&](const JsonIn& in) { marker = PlayerJson::IsMarker(in); });
        return marker;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// For callers that want the error logged at once. ParseBoth uses the form below through
// TrySaveFile, since it joins the errors of both files.
PlayerRef PlayerSaveLoader::Parse(const NullableText& text, PlayerParseStatus& status)
{
    std::string error;
    PlayerRef record = Parse(text, status, &error);
    if (!error.empty())
        LogError(std::string(kParseError) + ShortError(error));
    return record;
}

// Gives a record that has characters and carries the current version, or null with the reason in
// status. Standard exceptions are caught and turned into a text in error, which may be a null
// pointer when the caller does not want it.
PlayerRef PlayerSaveLoader::Parse(const NullableText& text, PlayerParseStatus& status, std::string* error)
{
    status = PlayerParseStatus::NotSet;
    // A missing and an empty text end alike, and error stays untouched: the caller can tell them
    // from a malformed text by that.
    if (!text || text->empty())
    {
        status = PlayerParseStatus::NoRecord;
        return nullptr;
    }
    PlayerRef record;
    try
    {
        // One read tells the marker document apart and gives the stored version
        // and the record: the text hook returns the text unchanged, and a changed
        // text is read again.
        auto parsed = std::make_shared<Player>();
        // Keeps "no list of characters" apart from "an empty list", which look the same in the
        // record itself. The test for an old empty template needs the difference.
        bool charactersPresent = false;
        // The marker is told apart before any member is read, so a text that
        // raises here is no marker.
        if (PlayerJson::ReadUnlessMarker(*text, *parsed, &charactersPresent))
        {
            // The marker is no damaged save: it gets a plain log line and its own status, and the
            // caller goes on to its next source.
            Log(kMarkerMessage);
            status = PlayerParseStatus::Marker;
            return nullptr;
        }
        // Kept aside because parsed may be replaced below, by the changed text or by the template,
        // and the later test must still see the version of the text that was passed in.
        const int32_t stored = parsed->version;
        if (stored < kCurrentSaveVersion)
        {
            if (PlayerSaveSettings::MigrationsEnabled())
            {
                // Set before the steps run. It says that the text was old, not that each step
                // succeeded; MigrateRecord logs a step that failed.
                status = PlayerParseStatus::Migrated;
                const std::string migrated = MigrateText(stored, *text);
                if (migrated != *text)
                {
                    // A new object, not the one already filled: members the text lacks keep what
                    // the record holds, so values of the first read would show through.
                    parsed = std::make_shared<Player>();
                    PlayerJson::Read(migrated, *parsed, &charactersPresent);
                }
            }
            else
            {
                // The stored progress is not used at all in this case. The record is the
                // template's, and the test further down keeps it out of MigrateRecord.
                status = PlayerParseStatus::TemplateInstead;
                parsed = std::make_shared<Player>();
                PlayerJson::Read(PlayerTemplateText(), *parsed, &charactersPresent);
            }
        }
        else
            status = PlayerParseStatus::Current;
        record = parsed;
        // A record of version 0 whose character list is present but empty counts as an old empty
        // template and is replaced by the current one. If the list is absent altogether, the
        // record falls through to the last test and ends as NoRecord.
        if (record->version == 0 && charactersPresent && record->characters.empty())
        {
            status = PlayerParseStatus::EmptyOldTemplate;
            PlayerRef fresh = LoadTemplate();
            if (fresh)
                fresh->version = kCurrentSaveVersion;
            // May be null when the template cannot be read. The status stays EmptyOldTemplate, so
            // the file does not count as failed.
            return fresh;
        }
        if (stored < kCurrentSaveVersion && PlayerSaveSettings::MigrationsEnabled())
            MigrateRecord(*record, *text);
        // Has to come after MigrateRecord, which reads the record's version to choose its steps.
        // Stamped earlier, the record would look current and no step would run.
        record->version = kCurrentSaveVersion;
    }
    catch (const std::exception& e)
    {
        // The error names the offset; the text is not repeated.
        if (error)
            *error = ErrorMessage(e);
    }
    // Also the way out after an exception during the read, as record is still null then. It
    // replaces the status set above, so a migrated text without characters reports NoRecord.
    if (!record || record->characters.empty())
    {
        status = PlayerParseStatus::NoRecord;
        return nullptr;
    }
    return record;
}

// Null when the template is missing or malformed. The version is left as the text has it; Load,
// Parse, CreateMaxed and WipeAndCreate each set it themselves.
PlayerRef PlayerSaveLoader::LoadTemplate()
{
    const std::string text = PlayerTemplateText();
    if (text.empty())
        return nullptr;
    auto record = std::make_shared<Player>();
    try
    {
        PlayerJson::Read(text, *record);
    }
    catch (const std::exception& e)
    {
        LogError(std::string("Player save: the template record could not be read: ") + ErrorMessage(e));
        return nullptr;
    }
    return record;
}

// The place for changes that must be made to the text before it is parsed. A result equal to the
// input spares Parse the second read.
std::string PlayerSaveLoader::MigrateText(int32_t storedVersion, const std::string& text)
{
    if (LoaderIsPlaying())
        Log("Player save: the text of version " + std::to_string(storedVersion) + " is read as version " + std::to_string(kCurrentSaveVersion));
    return text;
}

// Runs the steps in ascending order on the record in place. True means that no step raised, or
// that there was nothing to do; the record is usable in either case.
bool PlayerSaveLoader::MigrateRecord(Player& record, [[maybe_unused]] const std::string& text)
{
    // Taken once, so that the tests below compare with the stored version even if a step were to
    // change the record.
    const int32_t from = record.version;
    if (LoaderIsPlaying())
        Log("Player save: migrating the record of version " + std::to_string(from) + " to version " + std::to_string(kCurrentSaveVersion));
    if (from >= kCurrentSaveVersion)
        return true;
    bool ok = true;
    // Each step is caught by itself: one that raises is logged and clears ok, and the later ones
    // still run. What the failed step had already changed stays changed.
    const auto step = [&](bool needed, void (*migrate)(Player&), const char* label) {
        if (!needed)
            return;
        try
        {
            if (LoaderIsPlaying())
                Log(std::string("Player save: migration step ") + label);
            migrate(record);
        }
        catch (const std::exception& e)
        {
            LogError(std::string(kMigrationStepFailed) + label + ": " + ShortError(ErrorMessage(e)));
            ok = false;
        }
    };
    // The four tests are cumulative. A stored version 2 takes all of them, 4 takes the last three,
    // 5 takes the version 7 and version 8 steps, and 8 takes only the last.
    step(from < 4, &MigrateV3, "from version 3");
    step(from <= 4, &MigrateV4, "from version 4");
    // Must follow the version 4 step: both rebuild the flags, and this one carries over the
    // completion flag that the other may just have granted.
    step(from < 8, &MigrateV7, "from version 7");
    step(from <= 8, &MigrateV8, "from version 8");
    return ok;
}

// Only reports: nothing in the record is changed, and an empty list means that none of these
// checks found anything. The texts are complete sentences for a log or a test.
std::vector<std::string> PlayerSaveLoader::CheckRecord(const Player& record, const Inventory& items, const CharacterPrototypeRegistry& prototypes)
{
    std::vector<std::string> problems;
    if (record.version != kCurrentSaveVersion)
        problems.push_back("the record's version is " + std::to_string(record.version));
    if (record.characters.empty())
        problems.push_back("the record has no character");
    const auto checkStack = [&](const ItemStackRef& stack, const std::string& owner) {
        // An empty place is no problem, so a null stack passes.
        if (stack && !items.Contains(stack->ItemId))
            problems.push_back(owner + " holds the unknown item '" + stack->ItemId + "'");
    };
    for (const CharacterRef& c : record.characters)
    {
        if (!c || !prototypes.Has(c->PrototypeName))
        {
            problems.push_back("a character names the unknown prototype '" + (c ? c->PrototypeName : std::string()) + "'");
            // The items of such a character are not looked at, and a null character could not be
            // followed any further.
            continue;
        }
        for (const ItemStackRef& stack : c->Items.Stacks)
            checkStack(stack, c->PrototypeName);
        for (const EquipmentSlotRef& slot : c->EquipmentSlots)
            if (slot)
                checkStack(slot->Stack, c->PrototypeName);
    }
    // Walks the enumeration, not the table: a currency added to the enumeration shows up here
    // until the record has an entry under its text. An amount of 0 is enough.
    for (CurrencyKind kind : EnumValues<CurrencyKind>())
        if (!record.currencies.ContainsKey(EnumText(kind)))
            problems.push_back("no amount of the currency " + EnumText(kind));
    return problems;
}

// ---- Migration steps ----------------------------------------------------------------
void PlayerSaveLoader::MigrateV3(Player& record)
{
    // Sets Value of each stack to the number of its rolled modifiers, in the character's items and
    // in the equipment. A stack with three modifiers gets 3, one without gets 0, and the earlier
    // Value is lost.
    for (const CharacterRef& character : record.characters)
    {
        Character& c = Deref(character.get());
        for (const ItemStackRef& stack : c.Items.Stacks)
        {
            ItemStack& item = Deref(stack.get());
            item.Value = item.RolledModifiers.Count();
        }
        // Equipment slots may be empty, so slot and stack are both tested here.
        for (const EquipmentSlotRef& slot : c.EquipmentSlots)
            if (slot && slot->Stack)
                slot->Stack->Value = slot->Stack->RolledModifiers.Count();
    }
}

namespace
{
// MigrateV4 asks for all four; a record with three of them does not get the completion grant.
const std::vector<std::string>& V4CompletionKeys()
{
    static const std::vector<std::string> keys = {"tutorial.combat", "tutorial.items", "tutorial.shop", "tutorial.heroes"};
    return keys;
}
// Old key first, new key second. Only MigrateV7 reads the pairs, so an old key matters there and
// nowhere later.
const std::vector<std::pair<std::string, std::string>>& V7Renames()
{
    static const std::vector<std::pair<std::string, std::string>> pairs = {{"feature.offers", "feature.deals"}, {"feature.arena", "feature.survival"}};
    return pairs;
}
const std::vector<std::string>& V7KeptKeys()
{
    // The completion mark among them, so that a grant of the version-4 step survives this one.
    static const std::vector<std::string> keys = {"rating.asked", "social.linked", "promo.seen", "tutorial.completed", "notifications.asked"};
    return keys;
}
// Exact comparison, one key at a time; the lists are short enough for a linear search.
bool LoaderHasKey(const std::vector<std::string>& list, const std::string& key) { return std::find(list.begin(), list.end(), key) != list.end(); }
} // namespace

// Rebuilds the flags: the base flags, and the completion grant if all four old tutorial keys were
// set. Any other old flag is dropped.
void PlayerSaveLoader::MigrateV4(Player& record)
{
    // A copy, because the old keys are still needed after the list is cleared.
    const std::vector<std::string> copy = record.flags;
    // A record without flags is left as it is and does not get the base flags either.
    if (copy.empty())
        return;
    record.flags.clear();
    FlagSetup::AddBaseFlags(record);
    if (std::all_of(V4CompletionKeys().begin(), V4CompletionKeys().end(), [&](const std::string& k) { return LoaderHasKey(copy, k); }))
        FlagSetup::ApplyCompletionGrant(record);
}

// Rebuilds the flags from three sources: the base flags, the renamed keys and the kept keys. From
// "feature.offers", "rating.asked" and an unlisted key come the six base flags, then
// "feature.deals" and "rating.asked"; the unlisted key is gone. The three sources share no key, so
// plain appending makes no duplicates.
void PlayerSaveLoader::MigrateV7(Player& record)
{
    const std::vector<std::string> copy = record.flags;
    if (copy.empty())
        return;
    record.flags.clear();
    FlagSetup::AddBaseFlags(record);
    for (const auto& [from, to] : V7Renames())
        if (LoaderHasKey(copy, from))
            record.flags.push_back(to);
    for (const std::string& key : V7KeptKeys())
        if (LoaderHasKey(copy, key))
            record.flags.push_back(key);
}

// The retired id can stand in the statistics of each character and in those of the player, so both
// are cleared.
void PlayerSaveLoader::MigrateV8(Player& record)
{
    for (const CharacterRef& character : record.characters)
        RemoveRetiredProgressId(Deref(character.get()).Stats);
    RemoveRetiredProgressId(record.levelRecord);
}

void PlayerSaveLoader::RemoveRetiredProgressId(LevelRecord& record)
{
    std::vector<int32_t>& ids = LevelIdList(record);
    // Backwards, so that erasing an entry does not move one that is still to be visited. Repeated
    // entries are all removed.
    for (size_t i = ids.size(); i-- > 0;)
        if (ids[i] == kRetiredProgressId)
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
    // The table is keyed by text, so the same id is looked up here in its decimal form.
    LevelKeyedTable(record).Remove(std::to_string(kRetiredProgressId));
}

// Allocated once and not destroyed, so the reference stays valid even while other statics are torn
// down at exit. CreateMaxed copies its content into each record it makes.
OrderedDict<std::string, int32_t>& PlayerSaveLoader::MaxedCounts()
{
    static auto* counts = new OrderedDict<std::string, int32_t>();
    return *counts;
}

// Builds a record with much already unlocked, starting from the template's characters. It is not
// run through InitializeAfterLoad here, so prototypes, badges and most owner links are still to be
// set.
PlayerRef PlayerSaveLoader::CreateMaxed()
{
    PlayerRef record = LoadTemplate();
    Player& p = Deref(record.get());
    p.version = PlayerSaveSettings::kCurrentVersion;
    p.level = kMaxedLevel;
    p.SetCurrency(CurrencyKind::Gems, 25);
    for (const auto& [key, value] : MaxedCounts())
    {
        // Both halves of the pair get the same number.
        p.keyedCounts.first.Set(key, value);
        p.keyedCounts.second.Set(key, value);
    }
    p.levelRecord.CompletedCount = 3;
    p.levelRecord.HighestFloor = 1000;
    LevelMaximum(p.levelRecord) = 1000;
    const SkillTable& abilities = Deref(TuningConfig::Definitions().get());
    for (const CharacterRef& c : p.characters)
    {
        Character& character = Deref(c.get());
        character.Items.Values[1] = 2;
        character.Items.Values[2] = 1;
        character.Items.Values[3] = 0;
        character.Items.Values[4] = 0;
        character.Abilities.clear();
        character.AbilityIds.clear();
        // Cleared inside the loop over the characters, since the ids are added again for each one.
        // With two characters the list is filled twice but ends with a single set.
        p.unlockIds.clear();
        for (const auto& [kind, definition] : abilities)
        {
            // The limit is inclusive: an ability whose threshold equals kMaxedLevel is given.
            if (definition.UnlockThreshold > kMaxedLevel)
                continue;
            const auto id = static_cast<int32_t>(kind);
            p.unlockIds.push_back(id);
            character.Abilities.push_back(std::make_shared<AbilityEntry>(AbilityEntry{id, 1, true}));
        }
        // Appended after the clear above, so the list holds exactly these three, in this order.
        character.AbilityIds.insert(character.AbilityIds.end(), {11, 1, 14});
        // A plain pointer to the record. The shared pointer returned below keeps it valid only as
        // long as someone holds it.
        character.Owner = &p;
    }
    const ProgressBalance& rules = ProgressBalance::Current();
    std::vector<std::string>& keys = LevelRecordParts::ProgressKeys(p.levelRecord);
    // Keeps each name once: the keys the template brought stay in front, and a name found in both
    // rule tables is added the first time only.
    const auto addKey = [&keys](const std::string& name) {
        if (std::find(keys.begin(), keys.end(), name) == keys.end())
            keys.push_back(name);
    };
    for (const std::string& name : rules.progressIdGroup)
        addKey(name);
    // The value beside the name is not consulted: a definition that is switched off is added as
    // well.
    for (const auto& [name, enabled] : rules.progressIdDefinitions)
        addKey(name);
    // The template's own runestones go first, so that the loop cannot add a second one of the same
    // id.
    p.runestones.owned.clear();
    for (const auto& [name, definition] : RunestoneCatalog::Definitions())
    {
        // A runestone whose bonus line belongs to no ability has no level to wait for.
        const bool ofAnAbility = definition.Perk && ModifierDefinitions::Require(definition.Perk->id).AbilityKind != 0;
        // A stone tied to an ability is left out when its setting lies above kMaxedLevel; at
        // exactly that level it is given.
        if (ofAnAbility && RunestoneCollection::GetAbilitySetting(name) > kMaxedLevel)
            continue;
        auto stone = std::make_shared<Runestone>();
        stone->id = name;
        stone->level = 1;
        stone->experience = 0;
        stone->enabled = true;
        stone->seen = true;
        p.runestones.owned.push_back(std::move(stone));
    }
    FlagSetup::SetUp(p);
    return record;
}

// ---- Flags ------------------------------------------------------------------------
const std::vector<std::vector<std::string>>& FlagSetup::BaseFlagLists()
{
    static const std::vector<std::vector<std::string>> lists = {
        {"feature.heroes"}, {"feature.inventory"}, {"feature.shop"}, {"feature.map"}, {"feature.settings"}, {"feature.rewards"},
    };
    return lists;
}

// A key added here also needs a place among the kept keys of MigrateV7, or a grant made by
// MigrateV4 is lost one step later.
const std::vector<std::string>& FlagSetup::CompletionFlags()
{
    static const std::vector<std::string> flags = {"tutorial.completed"};
    return flags;
}

// Adds only what is missing, so it can run on a record that already has flags, and running it
// twice changes nothing more.
void FlagSetup::AddBaseFlags(Player& player)
{
    for (const auto& list : BaseFlagLists())
        for (const std::string& key : list)
            if (!LoaderHasKey(player.flags, key))
                player.flags.push_back(key);
}

// Grants a flag and an unlock id together. Each is tested for itself, so a record that has one of
// the two gets just the other.
void FlagSetup::ApplyCompletionGrant(Player& player)
{
    for (const std::string& key : CompletionFlags())
        if (!LoaderHasKey(player.flags, key))
            player.flags.push_back(key);
    if (!player.HasUnlockId(kCompletionUnlockId))
        player.unlockIds.push_back(kCompletionUnlockId);
}

void FlagSetup::SetUp(Player& player)
{
    AddBaseFlags(player);
    ApplyCompletionGrant(player);
}

// ---- Repair and wiring ------------------------------------------------------------
namespace
{
// Spells out the values that are not finite, so that the repair messages do not depend on how
// ToText writes them.
std::string RepairNumberText(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    return ToText(v);
}

// An amount is finite and not negative: NaN and a negative amount become 0, an
// infinite one the largest finite amount.
void RepairAmounts(OrderedDict<std::string, double>& table, const std::string& where)
{
    // Setting a key that is already there keeps the number of entries, so the walk by index stays
    // valid while values are replaced.
    for (int32_t i = 0; i < table.Count(); ++i)
    {
        // Copied, as the key is still used after the entry has been written to the message and
        // while the table is being set.
        const std::string key = table.EntryAt(i).first;
        const double v = table.EntryAt(i).second;
        double repaired = v;
        // Negative infinity is caught here and becomes 0; only positive infinity reaches the next
        // branch.
        if (std::isnan(v) || v < 0)
            repaired = 0;
        else if (std::isinf(v))
            repaired = std::numeric_limits<double>::max();
        else
            continue;
        LogWarning(std::string(PlayerSaveLoader::kRepairLead) + "the amount of " + key + where + " was " + RepairNumberText(v) + "; it is now " +
                   RepairNumberText(repaired));
        table.Set(key, repaired);
    }
}

// Both bounds belong to the range. A value inside it is left alone without a log line; with bounds
// 1 and 50, a 0 becomes 1 and a 70 becomes 50.
void RepairIndex(int32_t& value, int32_t lowest, int32_t highest, const std::string& what)
{
    if (value >= lowest && value <= highest)
        return;
    const int32_t repaired = std::clamp(value, lowest, highest);
    LogWarning(std::string(PlayerSaveLoader::kRepairLead) + what + " was " + std::to_string(value) + "; it is now " + std::to_string(repaired));
    value = repaired;
}

// A reward's follow-up rewards are queued one by one and its experience grants
// multiply a level's step: no table gives more than a few of either.
constexpr int32_t kLargestExtraRewards = 100;
constexpr int32_t kLargestExperienceGrants = 1000;

// A saved reward is paid as it stands: a share that is not a finite amount of at
// least 0, or that would carry its list's total past the largest finite amount,
// is dropped; counts are bounded, a line of a negative count and a timer of no
// known kind are dropped. Each repair is logged with the reward's place and type.
void RepairReward(Reward& reward, size_t index)
{
    const std::string where = "the reward " + std::to_string(index) + " (type " + std::to_string(reward.type) + "): ";
    const auto warn = [&](const std::string& what) { LogWarning(std::string(PlayerSaveLoader::kRepairLead) + where + what); };
    const std::pair<const char*, std::vector<double>*> lists[] = {{"kind1Shares", &reward.kind1Shares}, {"kind2Shares", &reward.kind2Shares},
                                                                  {"kind4Shares", &reward.kind4Shares}, {"kind5Shares", &reward.kind5Shares},
                                                                  {"kind6Shares", &reward.kind6Shares}};
    for (const auto& [name, shares] : lists)
    {
        // One total for each list. Two shares that are each the largest finite number cannot both
        // stay: the first is kept, the second would make the sum infinite and is dropped.
        double total = 0;
        for (size_t i = 0; i < shares->size();)
        {
            const double v = (*shares)[i];
            if (std::isfinite(v) && v >= 0 && std::isfinite(total + v))
            {
                total += v;
                ++i;
                continue;
            }
            warn(std::string("a share in ") + name + " was " + RepairNumberText(v) + "; it is dropped");
            // The index is not advanced after an erase, because the next share has moved into this
            // place.
            shares->erase(shares->begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Clamps to 0 and the given highest value. An extraRewards of 5000 becomes 100, one of -3
    // becomes 0.
    const auto bound = [&](int32_t& value, int32_t highest, const char* name) {
        if (value >= 0 && value <= highest)
            return;
        const int32_t repaired = std::clamp(value, 0, highest);
        warn(std::string(name) + " was " + std::to_string(value) + "; it is now " + std::to_string(repaired));
        value = repaired;
    };
    bound(reward.extraRewards, kLargestExtraRewards, "extraRewards");
    bound(reward.kind3Grants, kLargestExperienceGrants, "kind3Grants");
    // 0 is the value for "no timer", so it is left out of the test and is also what an unknown
    // kind is set to.
    if (reward.timerKind != 0 && !IsEnumDefined(static_cast<TimedEffectKind>(reward.timerKind)))
    {
        warn("timerKind " + std::to_string(reward.timerKind) + " names no timed effect; it is dropped");
        reward.timerKind = 0;
    }
    for (size_t i = reward.itemLines.size(); i-- > 0;)
    {
        // Followed without a test for null: InitializeAfterLoad drops null item lines before the
        // repair runs, and that order has to stay.
        const ItemAmount& line = *reward.itemLines[i];
        if (line.count >= 0 && std::isfinite(line.value) && line.value >= 0)
            continue;
        // Logged before the erase, since line refers to the entry that is about to go.
        warn("the item line " + line.id + " of count " + std::to_string(line.count) + " and value " + RepairNumberText(line.value) + " is dropped");
        reward.itemLines.erase(reward.itemLines.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The latest time and the longest wait a saved goal may hold: a year past 9999 or a wait of more than ten
// years is no time the game set.
constexpr int64_t kLatestGoalTime = 253402300799;
// Ten years of 366 days come to 316224000 seconds. The LL makes the whole product a 64-bit one.
constexpr int64_t kLongestGoalWait = 10LL * 366 * 24 * 3600;

// A saved goal is shown and paid as it stands: an amount that is no finite number of at least 0 reads 0,
// a time or wait below 0 is none, one beyond the bounds is cut to them. Each repair is logged with the
// goal's place and objective.
void RepairGoal(Goal& goal, size_t index)
{
    const std::string where = "the goal " + std::to_string(index) + " (" + (goal.ObjectiveKey.empty() ? std::string("no objective") : goal.ObjectiveKey) + "): ";
    const auto warn = [&](const std::string& what) { LogWarning(std::string(PlayerSaveLoader::kRepairLead) + where + what); };
    // Infinity becomes 0 here, unlike in RepairAmounts, where it becomes the largest finite
    // amount.
    const auto amount = [&](double& value, const char* name) {
        if (std::isfinite(value) && value >= 0)
            return;
        warn(std::string(name) + " was " + RepairNumberText(value) + "; it is now 0");
        value = 0;
    };
    amount(goal.StartValue, "startValue");
    amount(goal.Target, "target");
    amount(goal.RewardAmount, "rewardAmount");
    // A time of -5 becomes 0, which stands for none; one above the highest is cut to it.
    const auto seconds = [&](int64_t& value, int64_t highest, const char* name) {
        if (value >= 0 && value <= highest)
            return;
        const int64_t repaired = std::clamp<int64_t>(value, 0, highest);
        warn(std::string(name) + " was " + std::to_string(value) + "; it is now " + std::to_string(repaired));
        value = repaired;
    };
    seconds(goal.CompletionTime, kLatestGoalTime, "completionTime");
    seconds(goal.ClaimWait, kLongestGoalWait, "claimWait");
    // The screens look the reward up by its key: one the tables lack would fail on every look.
    if (!goal.RewardKey.empty() && !RewardBuilder::FindDefinition(goal.RewardKey))
    {
        warn("reward " + goal.RewardKey + " names nothing the game gives; it is dropped");
        // Only the key is cleared. The goal and its amounts stay in the list.
        goal.RewardKey.clear();
    }
}

// The kept offline gain is paid at the main screen as it stands: coins that are no finite amount of at
// least 0 read 0, beyond the largest whole amount they are cut to it; the counters are not below 0.
// One warning for each field repaired, naming it.
void RepairOfflineGain(OfflineGain& gain)
{
    // NaN is tested first because each comparison with it is false and it would pass as valid.
    // Infinity needs no test of its own: it lies above highest and is cut to it.
    const auto amount = [](double& value, double highest, const char* name) {
        double repaired = value;
        if (std::isnan(value) || value < 0)
            repaired = 0;
        else if (value > highest)
            repaired = highest;
        else
            return;
        LogWarning(std::string(PlayerSaveLoader::kRepairLead) + "the offline gain's " + name + " was " + RepairNumberText(value) + "; it is now " +
                   RepairNumberText(repaired));
        value = repaired;
    };
    amount(gain.coins, PlayerSaveSettings::kLargestOfflineCoins, "coins");
    amount(gain.extra, PlayerSaveSettings::kLargestOfflineCoins, "extra");
    // For these counters the upper bound is the largest value of the type, so only a negative
    // number is ever changed.
    RepairIndex(gain.bonusFloors, 0, INT32_MAX, "the offline gain's bonusFloors");
    RepairIndex(gain.floorsPassed, 0, INT32_MAX, "the offline gain's floorsPassed");
    RepairIndex(gain.floorsAdvanced, 0, INT32_MAX, "the offline gain's floorsAdvanced");
    RepairIndex(gain.uses, 0, INT32_MAX, "the offline gain's uses");
}

// A budget of away time counts seconds spent away: none is fewer than 0.
void RepairBudget(int64_t& seconds, const std::string& what)
{
    // There is no upper bound here: a large budget is kept as saved.
    if (seconds >= 0)
        return;
    LogWarning(std::string(PlayerSaveLoader::kRepairLead) + what + " was " + std::to_string(seconds) + " s; it is now 0 s");
    seconds = 0;
}
} // namespace

// The queued rewards are repaired too (RepairReward).
void Player::RepairValues()
{
    // The place is empty for the player's own table, so the message names just the currency; the
    // runs below add their name.
    RepairAmounts(currencies, std::string());
    for (int32_t i = 0; i < modeState.runs.Count(); ++i)
        if (const ModeRunRecordRef& run = modeState.runs.EntryAt(i).second)
        {
            RepairAmounts(run->currencies, " in the mode run " + modeState.runs.EntryAt(i).first);
            // The index is one less than the floor number, so -1 is a legal value: it stands for
            // floor number 0.
            RepairIndex(run->floorIndex, -1, PlayerSaveSettings::kLargestFloorIndex, "the floor index of the mode run " + modeState.runs.EntryAt(i).first);
            // Below 0 these would lift the unit cap and the bonus cap for good.
            RepairIndex(run->purchasedUnits, 0, INT32_MAX, "the bought units of the mode run " + modeState.runs.EntryAt(i).first);
            RepairIndex(run->bonusOffers, 0, INT32_MAX, "the bonus offers of the mode run " + modeState.runs.EntryAt(i).first);
        }
    // A level below 0 prices its next level below nothing, so an upgrade would pay souls out.
    for (const CharacterRef& c : characters)
        if (c)
            for (const AbilityEntryRef& a : c->Abilities)
                if (a)
                    RepairIndex(a->Level, 0, INT32_MAX - 1, "the level of ability " + std::to_string(a->Slot) + " of " + c->PrototypeName);
    // The cap is raised to at least 1 because std::clamp requires the lower bound not to exceed
    // the upper one. With a cap of 0 the range is 1 to 1.
    RepairIndex(level, 1, std::max(ProgressBalance::Current().levelCap, 1), "the level");
    RepairIndex(floorIndex, -1, PlayerSaveSettings::kLargestFloorIndex, "the floor index");
    // Kept as saved, and taken as claimed, so that it never pays.
    if (levelMilestonePhase < 0 || levelMilestonePhase > 2)
        LogWarning(std::string(PlayerSaveLoader::kRepairLead) + "the level milestone's phase is " + std::to_string(levelMilestonePhase) + "; it counts as claimed");
    // The passed friends: at most a ranking's rows (friends and rivals), each a whole level of at least 1.
    {
        // The entries worth keeping are collected in a second table, so nothing is removed from
        // the one being walked.
        OrderedDict<std::string, int32_t> kept;
        size_t dropped = 0;
        for (int32_t i = 0; i < knownFriendLevels.Count(); ++i)
        {
            const auto& [id, known] = knownFriendLevels.EntryAt(i);
            // The limit counts the kept entries, not those seen, so a broken row takes no place
            // from a good one. When there are too many, the earlier ones stay.
            if (id.empty() || id.size() > 64 || known < 1 || kept.Count() >= Player::kMaxKnownFriends)
                ++dropped;
            else
                kept.Set(id, known);
        }
        if (dropped)
        {
            LogWarning(std::string(PlayerSaveLoader::kRepairLead) + std::to_string(dropped) + " of the known friend levels were dropped: an id of 1 to 64 characters, " +
                       "a level of at least 1 and at most " + std::to_string(Player::kMaxKnownFriends) + " of them");
            // Reached only when something was dropped; otherwise the original table stays as it
            // is.
            knownFriendLevels = std::move(kept);
        }
    }
    RepairBudget(progressBudget, "the progress budget");
    RepairOfflineGain(offlineGain);
    RepairBudget(modeState.runIdleSeconds, "the mode run's budget");
    // A save is written at a Unix time; one before 1970 is no time the game wrote.
    RepairBudget(savedTime, "the save time");
    // The number in a reward's messages is its place in the list at this moment, after null
    // entries were dropped and a pending reward may have been added.
    for (size_t i = 0; i < rewards.size(); ++i)
        if (rewards[i])
            RepairReward(*rewards[i], i);
    // The player's own goals: a list of another kind would have no fixed size and no cap.
    if (goals.Mode != 1)
    {
        LogWarning(std::string(PlayerSaveLoader::kRepairLead) + "the goals' list kind was " + std::to_string(goals.Mode) + "; it is now 1");
        goals.Mode = 1;
    }
    // The goals' counter has no cap beyond its type; only a negative one is set to 0.
    RepairIndex(goals.CompletedCount, 0, INT32_MAX, "the goals' completed count");
    for (size_t i = 0; i < goals.Goals.size(); ++i)
        if (goals.Goals[i])
            RepairGoal(*goals.Goals[i], i);
}

// Turns a freshly parsed record into one the game can use. The order matters: null entries go
// first because the repairs and loops follow pointers, values are repaired before the sub-objects
// use them, and rewards are split before their items are resolved. Owner links come before the
// grants, which work on the whole record. Many sub-objects keep a plain pointer to this record, so
// it must stay at its address afterwards.
void Player::InitializeAfterLoad()
{
    // A damaged or hand-edited save may hold null entries: they are dropped with a
    // warning, as a character whose prototype is gone is, so that no repair step meets one.
    DropNullEntries(rewards, "the rewards");
    DropNullEntries(goals.Goals, "the goals");
    // Follows each reward without a test, which the removal of null rewards just above makes
    // possible.
    for (const RewardRef& r : rewards)
    {
        DropNullEntries(r->itemStacks, "a reward's item stacks");
        DropNullEntries(r->itemLines, "a reward's item lines");
    }
    // 1. A completed level without a pending reward gets one.
    if (LevelCount(levelRecord) > 0 && !RewardQueue::GetPendingReward(rewards))
    {
        // Added only when no pending reward is found, so a record that is saved and loaded again
        // does not collect more of them.
        auto pending = std::make_shared<Reward>();
        pending->type = Reward::kPendingType;
        rewards.push_back(std::move(pending));
    }
    // 2. Characters whose prototype is gone.
    CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes();
    for (size_t i = characters.size(); i-- > 0;)
    {
        // A null character is looked up under an empty name, so that the warning can still be
        // written without following the pointer.
        const std::string prototypeName = characters[i] ? characters[i]->PrototypeName : std::string();
        if (!Deref(prototypes).Has(prototypeName))
        {
            LogWarning(std::string(kUnknownPrototypeWarning) + prototypeName);
            characters.erase(characters.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // A record left without characters could never install its active one: it keeps
    // its progress and takes the template's characters.
    if (characters.empty())
    {
        LogError(PlayerSaveLoader::kNoCharacterLeftError);
        // Only the characters are taken over; they are shared pointers and outlive the rest of the
        // template record. Each must pass the same prototype test as the saved ones.
        if (const PlayerRef fresh = PlayerSaveLoader::LoadTemplate())
            for (const CharacterRef& c : fresh->characters)
                if (c && prototypes->Has(c->PrototypeName))
                    characters.push_back(c);
    }
    // 3, 4.
    activeCharacterIndex = 0;
    // Gives each missing currency an entry of 0, which covers currencies newer than the save.
    // Existing amounts are left to RepairValues.
    for (CurrencyKind kind : EnumValues<CurrencyKind>())
        if (!currencies.ContainsKey(EnumText(kind)))
            currencies.Set(EnumText(kind), 0.0);
    // Amounts, the level and floor numbers that no play can make: a damaged or
    // hand-edited save would keep them for good, or overflow on the next step.
    RepairValues();
    // 5. Survival rewards of several stacks become one reward per stack, at the end.
    std::vector<RewardRef> split;
    // Walks backwards because entries are erased on the way. Each group of copies is put in front
    // of the earlier groups, which restores the original order: from A (two stacks), B and C (two
    // stacks) come B, A1, A2, C1, C2.
    for (size_t i = rewards.size(); i-- > 0;)
    {
        // A copy of the shared pointer, not a reference into the list, so the reward outlives the
        // erase below.
        const RewardRef reward = rewards[i];
        if (!reward || reward->origin != Reward::kSurvivalOrigin || !RewardSplit::HasSeveralItemStacks(reward.get()))
            continue;
        std::vector<RewardRef> copies = RewardSplit::SplitByItemStack(reward.get());
        rewards.erase(rewards.begin() + static_cast<std::ptrdiff_t>(i));
        split.insert(split.begin(), copies.begin(), copies.end());
    }
    // Added after the loop, so the new single-stack rewards are not visited by it.
    rewards.insert(rewards.end(), split.begin(), split.end());
    // 6, 7.
    for (const RewardRef& r : rewards)
        Deref(r.get()).ResolveItemStacks();
    for (const CharacterRef& c : characters)
        c->ResolvePrototype();
    // 8. The owned sub-objects point back at the record and set themselves up.
    keyedCounts.owner = this;
    // In this block the owner is set before the call that resolves, refreshes or validates, so
    // that the sub-object can already reach the record.
    deals.set_Owner(this);
    deals.ResolveAll();
    purchases.set_Owner(this);
    purchases.Refresh();
    upgradeCards.set_Owner(this);
    upgradeCards.RefreshAll();
    listAndCount.owner = this;
    timedRecords.Owner = this;
    timedRecords.InitializeAfterLoad();
    slots.set_Owner(this);
    slots.AttachAndValidate();
    modeState.set_Owner(this);
    modeState.Restore();
    runestones.set_Owner(this);
    runestones.Validate();
    goalProgress.set_Player(this);
    goals.set_Holder(this);
    // The owner of a goal is the list inside this record, not the player; the list in turn knows
    // the player as its holder.
    for (const std::shared_ptr<Goal>& goal : goals.Goals)
        if (goal)
            goal->set_Owner(&goals);
    missions.Link(this);
    // 9, 10.
    if (profile.displayText.empty())
        profile.displayText = LocalizedText::Get(kDefaultNameKey);
    // Raises the stored maximum to at least 1: a record that never set one holds 1 from here on,
    // and a 2.5 stays.
    LevelMaximum(levelRecord) = std::max(LevelMaximum(levelRecord), 1.0);
    // 11. Item stacks find their owner through the character or reward that holds them.
    // 12.
    if (randomSeed != 0)
        hasher.seed = static_cast<uint32_t>(randomSeed);
    else
        ResetRandomSeed();
    // 13.
    GrantAutoRewards();
    // 14. Mode-run rewards of runs that are gone.
    for (size_t i = rewards.size(); i-- > 0;)
    {
        // Runs after the automatic grants, so a reward already chosen is granted before its run is
        // checked.
        const Reward& r = Deref(rewards[i].get());
        if (r.origin != Reward::kRunOrigin)
            continue;
        // The origin must be a text that names an existing run. One of another kind counts as
        // unknown, and the reward is dropped without a log line.
        const bool known = r.originRef.IsString() && modeState.runs.ContainsKey(r.originRef.AsString());
        if (!known)
            rewards.erase(rewards.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // 15.
    badges = std::make_shared<PlayerBadges>(this);
    CreateOwnerLink();
    // Set last, when all steps are through; an exception on the way leaves it as it was.
    initialized = true;
}

// Hands over the rewards for which the player had already chosen a modifier before the save. The
// work is done by the operation set in RewardGrant.
void Player::GrantAutoRewards()
{
    for (size_t i = rewards.size(); i-- > 0;)
    {
        // The grant may take rewards out of the list, so the index can lie past its end on a later
        // round.
        if (i >= rewards.size())
            continue;
        // Holds the reward for the length of the round, even if the grant removes it from the
        // list.
        const RewardRef reward = rewards[i];
        const RewardModifierChoice* choice = reward ? reward->modifierChoice.get() : nullptr;
        // A reward stays queued when it offers no choice, when the index lies past its entries, or
        // when nothing has been chosen yet.
        if (!choice || choice->choiceIndex >= static_cast<int32_t>(choice->entries.size()) || !choice->HasChosenEntry())
            continue;
        // Looked up only once a reward needs it: a record without such rewards loads even if no
        // operation has been set.
        const auto& grant = RewardGrant();
        if (!grant)
            ThrowNullReference("The reward grant operation is not set.");
        grant(*this, *reward);
    }
}

// Set from outside, which keeps this code free of the grant's own dependencies. It has to be set
// before a record with a chosen modifier is initialized.
std::function<void(Player&, Reward&)>& Player::RewardGrant()
{
    static std::function<void(Player&, Reward&)> s_Grant;
    return s_Grant;
}

// ---- Builder and wipe ---------------------------------------------------------------
void PlayerBuilder::DeleteAllPreferences()
{
    OrvanEngine::PlayerPrefs::DeleteAll();
    OrvanEngine::PlayerPrefs::Save();
}

// Destroys the stored state: preferences first, then each file the store lists. There is no way
// back, and the new record is not written here.
PlayerRef PlayerBuilder::WipeAndCreate()
{
    DeleteAllPreferences();
    // No list means that nothing is deleted. A file that cannot be deleted is logged and the rest
    // are still tried.
    if (const std::optional<std::vector<std::string>> files = FileStore::ListFiles(""))
        for (const std::string& file : *files)
            if (!FileStore::Delete(file))
                LogError(std::string(kDeleteFailed) + file + "\"");
    PlayerRef record = PlayerSaveLoader::LoadTemplate();
    // The same last resort as in Load: a default-built record when the template cannot be read.
    if (!record)
        record = std::make_shared<Player>();
    record->version = PlayerSaveSettings::kCurrentVersion;
    PerkTriggerService::BuildTriggerTables();
    // A running game gets its product and item catalogues afresh.
    if (ServiceRegistry::get_Products())
        ServiceRegistry::SetObject(GameService::Products, Products::Create());
    if (ServiceRegistry::get_Inventory())
    {
        // Initialized before it is published, so nobody can fetch a half-built inventory from the
        // registry.
        auto inventory = std::make_shared<Inventory>();
        inventory->Initialize();
        ServiceRegistry::set_Inventory(inventory);
    }
    return record;
}

// With useCurrent the setters below change the running game's own player directly. Without it,
// merely constructing the builder wipes the stored data.
PlayerBuilder::PlayerBuilder(bool useCurrent)
{
    if (useCurrent)
    {
        // The cast gives null when the registered game is of another type, and that is tested by
        // Deref on the next line.
        auto* game = dynamic_cast<GameModel*>(&Deref(ServiceRegistry::get_Game()));
        m_Player = Deref(game).player;
        // Called for its check alone: the setters follow m_Player without testing it.
        Deref(m_Player.get());
    }
    else
        m_Player = WipeAndCreate();
}

// Like the other setters it returns the builder, so calls can be chained and end with Result.
PlayerBuilder& PlayerBuilder::SetFlag101()
{
    m_Player->builderFlag = true;
    return *this;
}
// Writes the table directly and does not go through the player's own SetCurrency. A later amount
// for the same kind replaces the earlier one.
PlayerBuilder& PlayerBuilder::SetCurrency(CurrencyKind kind, double amount)
{
    m_Player->currencies.Set(EnumText(kind), amount);
    return *this;
}
PlayerBuilder& PlayerBuilder::SetUseCount(int32_t count)
{
    m_Player->runUseCount = count;
    return *this;
}
PlayerBuilder& PlayerBuilder::SetOption(int64_t value)
{
    m_Player->runOptions.value = value;
    return *this;
}
// With asked false the option keeps its value; it is not reset to 0.
PlayerBuilder& PlayerBuilder::SetOptionFromConfiguration(bool asked)
{
    if (asked)
        m_Player->runOptions.value = ConfiguredOption();
    return *this;
}
// One value for the process, 0 until somebody assigns to the reference.
int64_t& PlayerBuilder::ConfiguredOption()
{
    static int64_t s_Option = 0;
    return s_Option;
}
// Takes the number as shown, counted from 1: floor 1 is index 0, and 0 gives -1, the lowest index
// RepairValues accepts.
PlayerBuilder& PlayerBuilder::SetFloorNumber(int32_t number)
{
    m_Player->SetFloorIndex(number - 1, false);
    return *this;
}
PlayerBuilder& PlayerBuilder::SetLevelRecordCount(int32_t count)
{
    LevelCount(m_Player->levelRecord) = count;
    return *this;
}
// Changes equipped items only, for each character that has something in that slot. Items carried
// unequipped keep their level.
PlayerBuilder& PlayerBuilder::SetEquippedLevel(EquipmentSlotKind slot, int32_t level)
{
    for (const CharacterRef& character : m_Player->characters)
        for (const EquipmentSlotRef& equipped : Deref(character.get()).EquipmentSlots)
            if (equipped && equipped->Slot == slot && equipped->Stack)
                equipped->Stack->ItemLevel = level;
    return *this;
}
// A separate stack is made for each character, so changing one later leaves the others alone. The
// item id is not checked against the catalogue here.
PlayerBuilder& PlayerBuilder::AddItemToEveryone(const std::string& itemId, int32_t level)
{
    for (const CharacterRef& character : m_Player->characters)
        Deref(character.get()).Items.Stacks.push_back(std::make_shared<ItemStack>(itemId, 1, 0, 0, m_Player.get(), level));
    return *this;
}
// Also takes the inventory out of the registry, including one that WipeAndCreate has just set. The
// builder still holds the record, so setters called afterwards would change the one handed out.
PlayerRef PlayerBuilder::Result()
{
    ServiceRegistry::Clear(GameService::Inventory);
    return m_Player;
}
} // namespace Game

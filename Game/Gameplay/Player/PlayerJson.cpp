/*
 * Turns the player's record and the records inside it into JSON text and back. Types that do not
 * describe themselves get one table of stored names and members that serves both directions; the
 * few whose stored shape is no plain list of members are read and written by hand. A load parses
 * the text, sends the root through the player's table, which hands each member to its own codec,
 * and then filters the offer map. A member the text lacks keeps what the target already held, so
 * the defaults of a fresh record fill the gaps of an older save. A wrong kind of value is raised
 * for a whole record, while doubtful counts and offers are dropped singly with a warning.
 */
#include "Game/Gameplay/Player/PlayerJson.h"

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include "Game/Base/GameLog.h"
#include "Game/Config/BundleOfferConfig.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
namespace
{
// A field table for a type that cannot describe itself, looked up by member name.
template <class T>
class StoredFields
{
public:
    // The callback lists the fields once, and the constructor then indexes each name by its
    // position in that list. The positions stay right because nothing adds to the list afterwards.
    // A name given twice would be written twice but read only into the first member, since emplace
    // keeps the earlier entry, so the names of one table must differ.
    template <class Fill>
    explicit StoredFields(Fill fill)
    {
        fill(m_Fields);
        const auto& list = m_Fields.Fields();
        for (size_t i = 0; i < list.size(); ++i)
            m_ByName.emplace(list[i].name, i);
    }
    // Goes through the members of the JSON object, not through the table. The order of a save
    // therefore does not matter, a member without a table entry is skipped, and a field the save
    // lacks is not touched.
    void Read(const JsonIn& in, T& v) const
    {
        // A null record changes nothing: the target keeps its present values and is not reset.
        if (in.IsNull())
            return;
        if (in.GetKind() != JsonIn::Kind::Object)
            in.RaiseKind("an object");
        const auto& list = m_Fields.Fields();
        in.ForEachMember([&](std::string_view name, const JsonIn& value) {
            const auto it = m_ByName.find(name);
            if (it != m_ByName.end())
                list[it->second].read(value, v);
        });
    }
    // Every field is written, defaults included, in the order the table lists them. Each key has
    // to go out directly before its value.
    void Write(JsonOut& out, const T& v) const
    {
        out.StartObject();
        for (const auto& f : m_Fields.Fields())
        {
            out.Key(f.name);
            f.write(out, v);
        }
        out.EndObject();
    }

private:
    // The transparent hash, together with the equal_to<> below, lets Read look up a string_view
    // without building a std::string for each member of a save. Both string types are hashed as a
    // string_view, so equal text gives equal hashes.
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
    };
    // Keeps the order of registration, which is the order of writing.
    JsonFields<T> m_Fields;
    // The place in m_Fields of each stored name, used when reading.
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> m_ByName;
};

// The table is built on the first call and shared, unchanged, by later reads and writes. The other
// table functions here work the same way. The quoted names are the save format: renaming one makes
// existing saves lose that value, because the old name is then skipped as unknown, while renaming
// the C++ member alone does no harm.
const StoredFields<AbilityEntry>& AbilityFields()
{
    static const StoredFields<AbilityEntry> fields([](JsonFields<AbilityEntry>& f) { f("slot", &AbilityEntry::Slot)("level", &AbilityEntry::Level)("seen", &AbilityEntry::Seen); });
    return fields;
}

const StoredFields<EquipmentSlot>& EquipmentFields()
{
    static const StoredFields<EquipmentSlot> fields([](JsonFields<EquipmentSlot>& f) { f("slot", &EquipmentSlot::Slot)("stack", &EquipmentSlot::Stack); });
    return fields;
}

// The five values of a collection, stored as a list.
struct CollectionValues
{
    // Sets all five values whatever the length of the list: missing ones become 0 and those after
    // the fifth are ignored. The list [3, -2] gives 3, 0, 0, 0, 0 with one warning, for index 1.
    static void Read(const JsonIn& in, ItemCollection& v)
    {
        std::vector<int32_t> values;
        JsonCodec<std::vector<int32_t>>::Read(in, values);
        for (size_t i = 0; i < 5; ++i)
        {
            v.Values[i] = i < values.size() ? values[i] : 0;
            // A counter is never below 0; a save holding one is mended, not trusted.
            if (v.Values[i] < 0)
            {
                // Logged before the value is replaced, so that the line shows the number the save
                // held.
                LogWarning("Player save: character counter " + std::to_string(i) + " was " + std::to_string(v.Values[i]) + "; 0 is kept");
                v.Values[i] = 0;
            }
        }
    }
};

const StoredFields<LevelRecord>& LevelRecordFields()
{
    using L = LevelRecord;
    // A statistic added here reads as its default from saves written before it, provided the
    // record being filled is new. Give it a stored name that no other entry of this table uses.
    static const StoredFields<LevelRecord> fields([](JsonFields<LevelRecord>& f) {
        f("event6Count", &L::Event6Count)("startedAt", &L::StartedAt)("playSeconds", &L::PlaySeconds)("defeatCount", &L::DefeatCount)(
            "event57Total", &L::Event57Total)("currencyKind1Gained", &L::CurrencyKind1Gained)("event42Count", &L::Event42Count)(
            "event40Count", &L::Event40Count)("otherRewardCount", &L::OtherRewardCount)("listedRewardCount", &L::ListedRewardCount)(
            "completedCount", &L::CompletedCount)("highestFloor", &L::HighestFloor)("event61Count", &L::Event61Count)(
            "rewardTypeNames", &L::RewardTypeNames)("itemIds", &L::ItemIds)("defeatedCategories", &L::DefeatedCategories)(
            "bestFactor", &L::BestFactor)("floor2EnemySpawns", &L::Floor2EnemySpawns)("currencyKind4Gained", &L::CurrencyKind4Gained)(
            "event95Count", &L::Event95Count)("bestScore", &L::BestScore)("event57Max", &L::Event57Max)(
            "bestFlaggedDamage", &L::BestFlaggedDamage)("actionCountsByKind", &L::ActionCountsByKind)("damageByKind", &L::DamageByKind)(
            "defeatsByCategory", &L::DefeatsByCategory)("damageTotal", &L::DamageTotal)("lastEnemyDefeats", &L::LastEnemyDefeats)(
            "flaggedLastDefeats", &L::FlaggedLastDefeats)("flaggedOtherDefeats", &L::FlaggedOtherDefeats)("defeatsByKind", &L::DefeatsByKind)(
            "specialEffectACount", &L::SpecialEffectACount)("specialEffectBCount", &L::SpecialEffectBCount)(
            "holdingBuffCount", &L::HoldingBuffCount)("event57ValueCounts", &L::Event57ValueCounts)("event108Count", &L::Event108Count)(
            "event109MatchCount", &L::Event109MatchCount)("event110Count", &L::Event110Count)("specialRewardCount", &L::SpecialRewardCount)(
            "itemsByLevel", &L::ItemsByLevel)("lastSubKindDefeats", &L::LastSubKindDefeats)("extraCount", &L::ExtraCount)(
            "bonusValue", &L::BonusValue)("valuesByName", &L::ValuesByName)("extraTotal", &L::ExtraTotal);
    });
    return fields;
}

const StoredFields<Character>& CharacterFields()
{
    using C = Character;
    static const StoredFields<Character> fields([](JsonFields<Character>& f) {
        // Some stored names differ from the members they fill, such as counter1 for Int1 and
        // behaviour for BehaviourFlag. Search for the stored name as well when following a value
        // from a save into the code.
        f("prototype", &C::PrototypeName)("name", &C::Name)("rank", &C::Rank)("placement", &C::PlacementIndex)("behaviour", &C::BehaviourFlag)(
            "counter1", &C::Int1)("counter2", &C::Int2)("counter3", &C::Int3)("bestItemKind", &C::BestItemKind)("bestItemLevel", &C::BestItemLevel)(
            "bestItemBonusLevel", &C::BestItemBonusLevel)("stats", &C::Stats)("abilities", &C::Abilities)("abilityIds", &C::AbilityIds)(
            "items", &C::Items)("equipment", &C::EquipmentSlots)("found", &C::Found);
    });
    return fields;
}

const StoredFields<TimedRecord>& TimedRecordFields()
{
    static const StoredFields<TimedRecord> fields([](JsonFields<TimedRecord>& f) {
        f("id", &TimedRecord::Id)("timeStamp", &TimedRecord::TimeStamp)("hidden", &TimedRecord::Hidden)("kind", &TimedRecord::Kind);
    });
    return fields;
}

const StoredFields<Goal>& GoalFields()
{
    static const StoredFields<Goal> fields([](JsonFields<Goal>& f) {
        f("objective", &Goal::ObjectiveKey)("startValue", &Goal::StartValue)("target", &Goal::Target)("done", &Goal::Done)(
            "reward", &Goal::RewardKey)("state", &Goal::State)("completionTime", &Goal::CompletionTime)("claimWait", &Goal::ClaimWait)(
            "claimable", &Goal::Claimable)("flagged", &Goal::Flagged)("rewardAmount", &Goal::RewardAmount);
    });
    return fields;
}

const StoredFields<Player>& PlayerFields()
{
    using P = Player;
    // The version comes first: it is what a reader of an old save looks at.
    static const StoredFields<Player> fields([](JsonFields<Player>& f) {
        // A field added to Player is lost at the next save unless it is listed here too. Four are
        // left out: badges, ownerLink, hasher and initialized; reading does not touch them, so
        // they have to be set up after a load. A field absent from an older save keeps the
        // target's value: MusicEnabled, for one, stays true in a new record.
        f("version", &P::version)("extraInt1", &P::extraInt1)("extraValue2", &P::extraValue2)("extraValue3", &P::extraValue3)(
            "extraValue4", &P::extraValue4)("storedLanguage", &P::storedLanguage)("storedInts", &P::storedInts)(
            "regenerationTimes", &P::regenerationTimes)("settings", &P::settings)("extraTexts9", &P::extraTexts9)("seenKeys", &P::seenKeys)(
            "extraValue11", &P::extraValue11)("extraInt12", &P::extraInt12)("chosenIdentifier", &P::chosenIdentifier)(
            "awayMarkA", &P::awayMarkA)("awayMarkB", &P::awayMarkB)("streak", &P::streak)("extraFlag18", &P::extraFlag18)(
            "levelGateOpen", &P::levelGateOpen)("floorMark", &P::floorMark)("flagOverride", &P::flagOverride)("kindQueue", &P::kindQueue)(
            "level", &P::level)("characters", &P::characters)("currencies", &P::currencies)(
            "activeCharacterIndex", &P::activeCharacterIndex)("floorIndex", &P::floorIndex)("nextTipIndex", &P::nextTipIndex)("savedTime", &P::savedTime)(
            "progressBudget", &P::progressBudget)("lastCollectTime", &P::lastCollectTime)("runFlag", &P::runFlag)(
            "runUseCount", &P::runUseCount)("unlockIds", &P::unlockIds)("flags", &P::flags)("dailyTotal", &P::dailyTotal)(
            "dailyResetTime", &P::dailyResetTime)("levelRecord", &P::levelRecord)("timers", &P::timers)(
            "pendingLevelGrants", &P::pendingLevelGrants)("pendingUnlockIds", &P::pendingUnlockIds)("extraTexts44", &P::extraTexts44)(
            "recentKinds", &P::recentKinds)("keyedCounts", &P::keyedCounts)("extraTexts47", &P::extraTexts47)(
            "lastKindName", &P::lastKindName)("entryTable", &P::entryTable)("entryList", &P::entryList)(
            "extraValue51", &P::extraValue51)("extraValue52", &P::extraValue52)("runOptions", &P::runOptions)("deals", &P::deals)(
            "claimedKeys", &P::claimedKeys)("extraFlag56", &P::extraFlag56)("extraFlag57", &P::extraFlag57)("rewards", &P::rewards)(
            "runestones", &P::runestones)("purchases", &P::purchases)("cooldownStart", &P::cooldownStart)(
            "progressStartTime", &P::progressStartTime)("modeChangeTime", &P::modeChangeTime)("extraValue64", &P::extraValue64)(
            "activityStats", &P::activityStats)("MusicEnabled", &P::MusicEnabled)("SoundEnabled", &P::SoundEnabled)("ShowHudPanel", &P::ShowHudPanel)("extraInt68", &P::extraInt68)(
            "promptFlag1", &P::promptFlag1)("modeRequirementFlag", &P::modeRequirementFlag)("promptFlag3", &P::promptFlag3)(
            "promptFlag4", &P::promptFlag4)("pendingKeys", &P::pendingKeys)("floorRewards", &P::floorRewards)(
            "extraInt75", &P::extraInt75)("randomSeed", &P::randomSeed)("notificationTexts", &P::notificationTexts)("challengeBoard", &P::challengeBoard)(
            "upgradeCards", &P::upgradeCards)("listAndCount", &P::listAndCount)("extraFlag80", &P::extraFlag80)(
            "extraFlag81", &P::extraFlag81)("amountSteps", &P::amountSteps)("counters", &P::counters)("timedRecords", &P::timedRecords)(
            "extraInt85", &P::extraInt85)("offerCount", &P::offerCount)("extraInt87", &P::extraInt87)("extraInt88", &P::extraInt88)(
            "slots", &P::slots)("extraFlag90", &P::extraFlag90)("accountId", &P::accountId)("accountToken", &P::accountToken)(
            "accountExtra", &P::accountExtra)("recordBlock", &P::recordBlock)("profile", &P::profile)("extraObject96", &P::extraObject96)(
            "collectionState", &P::collectionState)("modeState", &P::modeState)("extraTexts99", &P::extraTexts99)(
            "socialRewardGranted", &P::socialRewardGranted)("builderFlag", &P::builderFlag)("snapshotUnlockIds", &P::snapshotUnlockIds)(
            "snapshotAbilities", &P::snapshotAbilities)("snapshotAbilityIds", &P::snapshotAbilityIds)(
            "snapshotRunestones", &P::snapshotRunestones)("bestSurvivalResult", &P::bestSurvivalResult)("extraInt107", &P::extraInt107)(
            "name", &P::name)("goalProgress", &P::goalProgress)("goals", &P::goals)("goalFlag", &P::goalFlag)(
            "adDayStart", &P::adDayStart)("adViewsKind1", &P::adViewsKind1)("adViewsKind2", &P::adViewsKind2)("bonusPopups", &P::bonusPopups)("killCount", &P::killCount)(
            "ascensionStartFloor", &P::ascensionStartFloor)("ascensionFloorReached", &P::ascensionFloorReached)("targetedAscension", &P::targetedAscension)(
            "ascensionIntroA", &P::ascensionIntroA)("ascensionIntroB", &P::ascensionIntroB)("unlockEntries", &P::unlockEntries)(
            "serverSettings", &P::serverSettings)("serverData", &P::serverData)("uploadMarker", &P::uploadMarker)("pushRegistration", &P::pushRegistration)("promotionStates", &P::promotionStates)("missions", &P::missions)(
            "completedRoutines", &P::completedRoutines)("reportedIds", &P::reportedIds)("knownFriendLevels", &P::knownFriendLevels)(
            "offerPurchaseCounts", &P::offerPurchaseCounts)("freeOfferClaims", &P::freeOfferClaims)("shopVisits", &P::shopVisits)("offersNoticeSeen", &P::offersNoticeSeen)("offerEvents", &P::offerEvents)(
            "modeIntroSeen", &P::modeIntroSeen)("pendingReveals", &P::pendingReveals)("ratingAnswer", &P::ratingAnswer)(
            "ratingNextTime", &P::ratingNextTime)("ratingLaterCount", &P::ratingLaterCount)("ratingAppVersion", &P::ratingAppVersion)(
            "achievementClaims", &P::achievementClaims)("displayedText", &P::displayedText)("linkCounts", &P::linkCounts)(
            "levelMilestonePhase", &P::levelMilestonePhase)("startFlag", &P::startFlag)("floorToggle", &P::floorToggle)("stampTime", &P::stampTime)(
            "offlineGain", &P::offlineGain);
    });
    return fields;
}
} // namespace

void JsonCodec<AbilityEntry>::Read(const JsonIn& in, AbilityEntry& v) { AbilityFields().Read(in, v); }
void JsonCodec<AbilityEntry>::Write(JsonOut& out, const AbilityEntry& v) { AbilityFields().Write(out, v); }
void JsonCodec<EquipmentSlot>::Read(const JsonIn& in, EquipmentSlot& v) { EquipmentFields().Read(in, v); }
void JsonCodec<EquipmentSlot>::Write(JsonOut& out, const EquipmentSlot& v) { EquipmentFields().Write(out, v); }

// Written by hand because the values need mending as they are read. Each of the three parts is
// optional: one that is missing leaves that part of the collection as it was.
void JsonCodec<ItemCollection>::Read(const JsonIn& in, ItemCollection& v)
{
    if (in.IsNull())
        return;
    if (in.GetKind() != JsonIn::Kind::Object)
        in.RaiseKind("an object");
    // An empty view that the lookups below fill in turn. It is read only after FindMember has
    // returned true.
    JsonIn member(nullptr, in.AllowNull());
    if (in.FindMember("marks", member))
        JsonCodec<OrderedDict<std::string, bool>>::Read(member, v.Marks);
    if (in.FindMember("stacks", member))
        JsonCodec<std::vector<ItemStackRef>>::Read(member, v.Stacks);
    if (in.FindMember("values", member))
        CollectionValues::Read(member, v);
}

void JsonCodec<ItemCollection>::Write(JsonOut& out, const ItemCollection& v)
{
    out.StartObject();
    out.Key("marks");
    JsonCodec<OrderedDict<std::string, bool>>::Write(out, v.Marks);
    out.Key("stacks");
    JsonCodec<std::vector<ItemStackRef>>::Write(out, v.Stacks);
    out.Key("values");
    // The values have no names in the save; their position in the array is their meaning. Changing
    // their order would give the counts of existing saves to other counters.
    out.StartArray();
    for (int32_t value : v.Values)
        out.Int(value);
    out.EndArray();
    out.EndObject();
}

void JsonCodec<LevelRecord>::Read(const JsonIn& in, LevelRecord& v) { LevelRecordFields().Read(in, v); }
void JsonCodec<LevelRecord>::Write(JsonOut& out, const LevelRecord& v) { LevelRecordFields().Write(out, v); }
void JsonCodec<Character>::Read(const JsonIn& in, Character& v) { CharacterFields().Read(in, v); }

void JsonCodec<ItemFoundCounts>::Read(const JsonIn& in, ItemFoundCounts& v)
{
    // Cleared before the checks, so null or a wrong kind ends with no counts and not with the
    // target's old ones. Unlike the table-driven records, a wrong kind is only logged here, and
    // the rest of the save still loads.
    v.Counts.Clear();
    if (in.IsNull())
        return;
    if (in.GetKind() != JsonIn::Kind::Object)
    {
        LogWarning("Player save: the found counts are not an object; none are kept");
        return;
    }
    // A count that is no whole number from 0 to the largest int is left out, the others kept.
    in.ForEachMember([&](std::string_view name, const JsonIn& value) {
        const bool number = value.GetKind() == JsonIn::Kind::Number;
        // Whole numbers and fractions are both brought to a double so that one test covers them. A
        // value that is no number becomes 0 here, but the number flag still refuses it.
        const double d = number ? (value.IsInteger() ? static_cast<double>(value.GetInt64()) : value.GetDouble()) : 0.0;
        // The range is tested before the cast because converting a double outside the range of
        // int32_t is undefined. 3 and 3.0 are both kept as 3, and 2147483647 still passes; 2.5,
        // -1, 2147483648 and the text "3" are refused.
        if (number && std::isfinite(d) && d == std::floor(d) && d >= 0 && d <= static_cast<double>(std::numeric_limits<int32_t>::max()))
            v.Counts.Set(std::string(name), static_cast<int32_t>(d));
        else
            LogWarning("Player save: the found count " + value.Text() + " of " + std::string(name) + " is refused");
    });
}

// Accepts 1 to 64 characters, each an ASCII letter, a digit, a dot or a hyphen. The ranges are
// spelled out so that the locale has no say. "news-1.2" passes; "news_1" fails on the underscore.
bool JsonCodec<LinkCounts>::IsTrackableId(std::string_view id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (const char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    return true;
}

void JsonCodec<LinkCounts>::Read(const JsonIn& in, LinkCounts& v)
{
    // As with the found counts, earlier content goes first, and bad input costs single entries,
    // not the load.
    v.Counts.Clear();
    if (in.IsNull())
        return;
    if (in.GetKind() != JsonIn::Kind::Object)
    {
        LogWarning("Player save: the link counts are not an object; none are kept");
        return;
    }
    // The bounds the tracker counts within: ids it would count, at most 32 of them, whole counts from 0.
    in.ForEachMember([&](std::string_view name, const JsonIn& value) {
        const bool number = value.GetKind() == JsonIn::Kind::Number;
        const double d = number ? (value.IsInteger() ? static_cast<double>(value.GetInt64()) : value.GetDouble()) : 0.0;
        const bool count = number && std::isfinite(d) && d == std::floor(d) && d >= 0 && d <= static_cast<double>(std::numeric_limits<int32_t>::max());
        // The first 32 acceptable entries in the order of the save are kept; refused ones do not
        // use up a place. The size is tested before the entry is set, so once 32 are held even a
        // repeated id is refused and its earlier count stays.
        if (count && IsTrackableId(name) && v.Counts.size() < 32)
            v.Counts.Set(std::string(name), static_cast<int32_t>(d));
        else
            LogWarning("Player save: the link count of " + std::string(name.substr(0, 64)) + " is refused");
    });
}

// Written as a bare object of id and count, the shape Read expects, with no member around it.
void JsonCodec<LinkCounts>::Write(JsonOut& out, const LinkCounts& v) { JsonCodec<OrderedDict<std::string, int32_t>>::Write(out, v.Counts); }

void JsonCodec<ItemFoundCounts>::Write(JsonOut& out, const ItemFoundCounts& v) { JsonCodec<OrderedDict<std::string, int32_t>>::Write(out, v.Counts); }
void JsonCodec<Character>::Write(JsonOut& out, const Character& v) { CharacterFields().Write(out, v); }

void JsonCodec<TimedRecordCollection>::Read(const JsonIn& in, TimedRecordCollection& v)
{
    v.Records.Clear();
    if (in.IsNull())
        return;
    if (in.GetKind() != JsonIn::Kind::Object)
        in.RaiseKind("an object");
    in.ForEachMember([&](std::string_view name, const JsonIn& value) {
        if (value.IsNull())
        {
            // A null entry keeps its key with an empty pointer, and Write puts null back for it,
            // so the key survives a load and a save. Code that walks Records has to expect empty
            // pointers.
            v.Records.Set(std::string(name), nullptr);
            return;
        }
        // A new record for each entry, so members missing from one start at their defaults and
        // never take over values from the entry before.
        auto record = std::make_shared<TimedRecord>();
        TimedRecordFields().Read(value, *record);
        v.Records.Set(std::string(name), std::move(record));
    });
}

void JsonCodec<TimedRecordCollection>::Write(JsonOut& out, const TimedRecordCollection& v)
{
    out.StartObject();
    for (const auto& [id, record] : v.Records)
    {
        out.Key(id);
        if (record)
            TimedRecordFields().Write(out, *record);
        else
            out.Null();
    }
    out.EndObject();
}

void JsonCodec<Goal>::Read(const JsonIn& in, Goal& v) { GoalFields().Read(in, v); }
void JsonCodec<Goal>::Write(JsonOut& out, const Goal& v) { GoalFields().Write(out, v); }

// Each member is optional. When "mode" is missing, the list keeps the mode it had before the read,
// so the owner must have built it with the right one.
void JsonCodec<GoalList>::Read(const JsonIn& in, GoalList& v)
{
    if (in.IsNull())
        return;
    if (in.GetKind() != JsonIn::Kind::Object)
        in.RaiseKind("an object");
    JsonIn member(nullptr, in.AllowNull());
    if (in.FindMember("goals", member))
        JsonCodec<std::vector<std::shared_ptr<Goal>>>::Read(member, v.Goals);
    if (in.FindMember("completedCount", member))
        JsonCodec<int32_t>::Read(member, v.CompletedCount);
    if (in.FindMember("mode", member))
        JsonCodec<int32_t>::Read(member, v.Mode);
}

void JsonCodec<GoalList>::Write(JsonOut& out, const GoalList& v)
{
    out.StartObject();
    out.Key("goals");
    JsonCodec<std::vector<std::shared_ptr<Goal>>>::Write(out, v.Goals);
    out.Key("completedCount");
    out.Int(v.CompletedCount);
    out.Key("mode");
    out.Int(v.Mode);
    out.EndObject();
}

namespace
{
const StoredFields<MissionRecord>& MissionFields()
{
    static const StoredFields<MissionRecord> fields([](JsonFields<MissionRecord>& f) {
        f("key", &MissionRecord::Key)("goals", &MissionRecord::Goals)("start", &MissionRecord::Start)(
            "end", &MissionRecord::End)("counter", &MissionRecord::Counter)("number", &MissionRecord::Number)(
            "expired", &MissionRecord::Expired)("viewed", &MissionRecord::Viewed);
    });
    return fields;
}
} // namespace

void JsonCodec<MissionRecord>::Read(const JsonIn& in, MissionRecord& v) { MissionFields().Read(in, v); }
void JsonCodec<MissionRecord>::Write(JsonOut& out, const MissionRecord& v) { MissionFields().Write(out, v); }
// The table is stored as its map alone: the mission keys are direct members of the object, with no
// "ByKey" level between.
void JsonCodec<MissionTable>::Read(const JsonIn& in, MissionTable& v) { JsonCodec<OrderedDict<std::string, MissionRecordRef>>::Read(in, v.ByKey); }
void JsonCodec<MissionTable>::Write(JsonOut& out, const MissionTable& v) { JsonCodec<OrderedDict<std::string, MissionRecordRef>>::Write(out, v.ByKey); }

void JsonCodec<Player>::Read(const JsonIn& in, Player& v) { PlayerFields().Read(in, v); }
void JsonCodec<Player>::Write(JsonOut& out, const Player& v) { PlayerFields().Write(out, v); }

std::string PlayerJson::Write(const Player& player)
{
    return json_detail::Write([&](JsonOut& out) { JsonCodec<Player>::Write(out, player); });
}

namespace
{
// The offer map as the offer sync could have written it: ids of 1 to 64 characters
// under their own key, times and counts from 0, no more offers than the sync keeps
// (plus the built-in one). Anything else is left out with a warning, the rest kept.
void KeepSoundOfferEvents(Player& player)
{
    // The entries that pass are gathered in a second map, which then replaces the first; nothing
    // is removed from the map while the loop walks it. The order of the kept offers stays the
    // same.
    OrderedDict<std::string, OfferEventState> kept;
    for (const auto& [id, state] : player.offerEvents)
    {
        // An empty id inside the state is allowed, as the key supplies it below; one that differs
        // from the key is refused. The size is compared before the entry is added, so <= lets in
        // one more than kMaxOffers, which is the place for the built-in offer. Which offer takes
        // that place is not checked: the first ones in the map win.
        const bool sound = !id.empty() && id.size() <= BundleOfferConfig::kMaxIdLength && (state.id.empty() || state.id == id) &&
                           state.joinedAt >= 0 && state.updates >= 0 && kept.size() <= BundleOfferConfig::kMaxOffers;
        if (!sound)
        {
            LogWarning("Player save: the offer " + id.substr(0, BundleOfferConfig::kMaxIdLength) + " is refused");
            continue;
        }
        OfferEventState entry = state;
        // From here on the id in the state and the key of the map agree for every kept offer.
        entry.id = id;
        kept.Set(id, std::move(entry));
    }
    player.offerEvents = std::move(kept);
}

// Reads the record first and filters its offers after, since the filter works on the map just
// read. The pointer charactersPresent may be null when the caller does not need the answer.
void ReadRecord(const JsonIn& in, Player& into, bool* charactersPresent)
{
    JsonCodec<Player>::Read(in, into);
    KeepSoundOfferEvents(into);
    if (charactersPresent)
    {
        JsonIn list(nullptr, true);
        *charactersPresent = in.GetKind() == JsonIn::Kind::Object && in.FindMember("characters", list) && !list.IsNull();
    }
}
} // namespace

// Fills a record the caller has made. Pass a new one: whatever the text leaves out stays as it
// was, so values of a used record would mix with those of the save.
void PlayerJson::Read(std::string_view text, Player& into, bool* charactersPresent)
{
    json_detail::Parse(text, 0, true, [&](const JsonIn& in) { ReadRecord(in, into, charactersPresent); });
}

// A marker is an object whose marker member is a text that is not empty; its other members are not
// looked at. With null, a number or an empty text there, the object counts as an ordinary record.
bool PlayerJson::IsMarker(const JsonIn& root)
{
    if (root.GetKind() != JsonIn::Kind::Object)
        return false;
    JsonIn member(nullptr, true);
    return root.FindMember(kMarkerMember, member) && member.GetKind() == JsonIn::Kind::String && !member.GetString().empty();
}

// Returns true when the text was a marker. Then neither the record nor charactersPresent has been
// written, so the caller must test the result before using them. False means that the record was
// read as Read does it.
bool PlayerJson::ReadUnlessMarker(std::string_view text, Player& into, bool* charactersPresent)
{
    bool marker = false;
    json_detail::Parse(text, 0, true, [&](const JsonIn& in) {
        // Decided on the parsed root before any field is read, so one parse serves both the test
        // and the load, and a marker cannot leave the record half filled.
        marker = IsMarker(in);
        if (!marker)
            ReadRecord(in, into, charactersPresent);
    });
    return marker;
}
} // namespace Game

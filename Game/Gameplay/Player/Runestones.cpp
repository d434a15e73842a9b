/*
 * Implements runestone levelling, the sockets that hold stones, and the modifier totals those
 * stones give a character. Stones and sockets store only an id; ability, group and bonus line are
 * looked up in RunestoneCatalog each time. Sockets come in two kinds: own ones, and card ones that
 * RefreshCardSocketsFor derives from a card's key and level through a process-wide slot table.
 * Validate cleans up the lists first and refreshes the card sockets last. The modifier queries at
 * the end all run through ForEachWorkingLine, which reads own sockets only.
 */
#include "Game/Gameplay/Player/Runestones.h"

#include <algorithm>
#include <limits>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Player/NullEntries.h"
#include "Game/Gameplay/Player/UpgradeCards.h"

namespace Game
{
namespace
{
// An absent id and an id without a catalog entry both become a null pointer handed to Deref, so
// callers needing a softer answer must check the id first.
const RunestoneDefinition& StoneDefinitionOf(const NullableText& id)
{
    const RunestoneDefinition* definition = id ? RunestoneCatalog::FindEntry(*id) : nullptr;
    return Deref(definition);
}
int32_t StoneAbilityKind(const NullableText& id) { return static_cast<int32_t>(StoneDefinitionOf(id).Unlock); }

OrderedDict<std::string, std::vector<RunestoneRules::CardSlot>>& StoneCardSlotTable()
{
    static auto* table = new OrderedDict<std::string, std::vector<RunestoneRules::CardSlot>>();
    return *table;
}
} // namespace

// ---- Runestone --------------------------------------------------------------------

int32_t RunestoneCollection::GetAbilitySetting(const std::string& id)
{
    // Follows a chain of lookups: stone to bonus line, line id to modifier definition, its
    // AbilityKind to the skill entry, and from there the threshold.
    const RunestoneDefinition& definition = StoneDefinitionOf(id);
    if (!definition.Perk)
        ThrowNullReference("The runestone has no bonus line: " + id);
    const int32_t kind = ModifierDefinitions::Require(definition.Perk->id).AbilityKind;
    const SkillTable& abilities = Deref(TuningConfig::Definitions().get());
    const SkillDefinition* ability = abilities.Items().TryGet(static_cast<SkillKind>(kind));
    return Deref(ability).UnlockThreshold;
}

int64_t Runestone::ExperienceForLevel(int32_t level)
{
    if (level <= 0)
        return 0;
    // Total experience at which a level starts: 0 for level 1, 2 for level 2, 6 for level 3, 12
    // for level 4. The factors are widened first so that a large level does not overflow 32 bits.
    return static_cast<int64_t>(level) * (static_cast<int64_t>(level) - 1);
}

int32_t Runestone::get_ExperienceIntoLevel() const
{
    // At level 3 with 8 experience this gives 8 - 6 = 2. Experience below the start of the level
    // counts as 0 rather than going negative.
    const int64_t into = static_cast<int64_t>(experience) - ExperienceForLevel(level);
    return static_cast<int32_t>(std::clamp<int64_t>(into, 0, std::numeric_limits<int32_t>::max()));
}

// Equals twice the level, which is the gap between two neighbouring totals of ExperienceForLevel:
// level 3 needs 12 - 6 = 6. Change the two formulas together.
int32_t Runestone::get_ExperienceForNextLevel() const { return 2 * (level + 1) - 2; }

bool Runestone::get_IsMaxLevel() const { return level >= RunestoneRules::MaxLevel(); }

float Runestone::get_Progress() const
{
    const int32_t next = get_ExperienceForNextLevel();
    // The gap is 0 at level 0, so this test also prevents a division by zero. Otherwise level 3
    // with 8 experience shows 2 / 6, about 0.33.
    if (get_IsMaxLevel() || next == 0)
        return 1.0f;
    return std::clamp(static_cast<float>(get_ExperienceIntoLevel()) / static_cast<float>(next), 0.0f, 1.0f);
}

// A level 3 stone qualifies from 12 experience on, provided it is enabled and below the maximum
// level.
bool Runestone::get_CanLevelUp() const { return enabled && !get_IsMaxLevel() && get_ExperienceIntoLevel() >= get_ExperienceForNextLevel(); }

int32_t Runestone::get_ModifierId() const
{
    const RunestoneDefinition& definition = StoneDefinitionOf(id);
    return Deref(definition.Perk ? &*definition.Perk : nullptr).id;
}

// ---- Settings ------------------------------------------------------------------------

int32_t& RunestoneRules::MaxLevel()
{
    // Handed out by reference, so the limit can be changed at run time; get_IsMaxLevel reads it
    // anew on each call.
    static int32_t s_MaxLevel = 10;
    return s_MaxLevel;
}

// Null when the key has no entry, which RefreshCardSocketsFor treats as a card without slots.
const std::vector<RunestoneRules::CardSlot>* RunestoneRules::FindCardSlots(const std::string& prototypeKey) { return StoneCardSlotTable().TryGet(prototypeKey); }
void RunestoneRules::SetCardSlots(const std::string& prototypeKey, std::vector<CardSlot> slots) { StoneCardSlotTable().Set(prototypeKey, std::move(slots)); }
void RunestoneRules::ClearCardSlots() { StoneCardSlotTable().Clear(); }

bool RunestoneRules::IsRunestoneId(const std::string& id) { return RunestoneCatalog::Contains(id); }

// ---- The collection ------------------------------------------------------------------

void RunestoneCollection::CopyFrom(const RunestoneCollection& other)
{
    // The lists hold references, so both collections then point at the same stones and sockets.
    // Adding or erasing entries in one leaves the other's list alone, but editing a stone or
    // socket shows in both.
    m_Owner = other.m_Owner;
    owned = other.owned;
    extraIds = other.extraIds;
    sockets = other.sockets;
}

Runestone* RunestoneCollection::FindOwned(const std::string& id) const
{
    for (const RunestoneRef& stone : owned)
        if (stone && stone->id == id)
            return stone.get();
    return nullptr;
}

bool RunestoneCollection::OwnsAllOfGroup(int32_t group) const
{
    // Uses Contains, so stones held through the owner count as well as those in the owned list. A
    // group without any definitions yields true.
    for (const auto& [name, definition] : RunestoneCatalog::Definitions())
        if (definition.Kind == group && !Contains(name))
            return false;
    return true;
}

float RunestoneCollection::get_CollectedFraction() const
{
    const int32_t total = RunestoneCatalog::Definitions().Count();
    return std::clamp(static_cast<float>(get_OwnedCount()) / static_cast<float>(total), 0.0f, 1.0f);
}

int32_t RunestoneCollection::CountUnseen() const
{
    int32_t n = 0;
    // Unlike FindOwned, the counting methods do not skip null entries but pass them to Deref;
    // Validate removes such entries from the list.
    for (const RunestoneRef& stone : owned)
        n += Deref(stone.get()).seen ? 0 : 1;
    return n;
}

int32_t RunestoneCollection::CountOwnedForAbility(int32_t abilityKind) const
{
    // Kind 0 stands for no ability, so stones whose definition has that kind are never counted.
    if (abilityKind == 0)
        return 0;
    int32_t n = 0;
    for (const RunestoneRef& stone : owned)
        n += StoneAbilityKind(Deref(stone.get()).id) == abilityKind ? 1 : 0;
    return n;
}

int32_t RunestoneCollection::CountUnseenForAbility(int32_t abilityKind) const
{
    if (abilityKind == 0)
        return 0;
    int32_t n = 0;
    for (const RunestoneRef& stone : owned)
        n += !Deref(stone.get()).seen && StoneAbilityKind(stone->id) == abilityKind ? 1 : 0;
    return n;
}

// Compares ids only, so either kind of socket can match and the first in list order is returned.
// Use IsSocketedAs where the kind matters.
SocketEntry* RunestoneCollection::FindSocket(const NullableText& id) const
{
    for (const SocketEntryRef& socket : sockets)
        if (Deref(socket.get()).id == id)
            return socket.get();
    return nullptr;
}

bool RunestoneCollection::IsSocketedAs(const std::string& id, int32_t slotKind) const
{
    for (const SocketEntryRef& socket : sockets)
        if (Deref(socket.get()).id == id && socket->slotKind == slotKind)
            return true;
    return false;
}

int32_t RunestoneCollection::GetSocketKind(const std::string& id) const
{
    const SocketEntry* socket = FindSocket(id);
    // 0 means the stone is in no socket; Validate keeps no socket of that kind.
    return socket ? socket->slotKind : 0;
}

NullableText RunestoneCollection::GetSocketed(int32_t abilityKind, int32_t slotKind) const
{
    if (abilityKind == 0)
        return std::nullopt;
    for (const SocketEntryRef& socket : sockets)
        if (Deref(socket.get()).slotKind == slotKind && StoneAbilityKind(socket->id) == abilityKind)
            return socket->id;
    return std::nullopt;
}

const std::vector<SocketEntryRef>& RunestoneCollection::GetSockets(int32_t abilityKind, int32_t slotKind) const
{
    // One buffer serves every call on every collection, so the next call overwrites the earlier
    // result. Copy the list if it must be kept, and do not call this from several threads at once.
    static std::vector<SocketEntryRef> s_SharedSockets;
    s_SharedSockets.clear();
    if (abilityKind == 0)
        return s_SharedSockets;
    // A slotKind of 0 accepts both kinds of socket.
    for (const SocketEntryRef& socket : sockets)
        if (StoneAbilityKind(Deref(socket.get()).id) == abilityKind && (slotKind == 0 || socket->slotKind == slotKind))
            s_SharedSockets.push_back(socket);
    return s_SharedSockets;
}

void RunestoneCollection::Validate()
{
    // Walking backward lets an entry be erased without shifting those still to be visited. Only a
    // stone with an unknown id is logged; null entries and absent or empty ids go silently.
    for (size_t i = owned.size(); i-- > 0;)
    {
        const Runestone* stone = owned[i].get();
        if (stone && stone->id && !stone->id->empty() && !RunestoneCatalog::Contains(*stone->id))
            LogWarning("Player save: repaired on load: the runestone " + *stone->id + " has no definition; it is dropped");
        if (!stone || !stone->id || stone->id->empty() || !RunestoneCatalog::Contains(*stone->id))
            owned.erase(owned.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Must come before the next loop, which dereferences each socket directly.
    DropNullEntries(sockets, "the runestone sockets");
    // A socket of neither kind would never be filled nor cleared by a card.
    for (size_t i = sockets.size(); i-- > 0;)
        if (const int32_t kind = sockets[i]->slotKind; kind != SocketEntry::kOwn && kind != SocketEntry::kCard)
        {
            LogWarning("Player save: repaired on load: a runestone socket of kind " + std::to_string(kind) + " (" +
                       (sockets[i]->id ? *sockets[i]->id : std::string("empty")) + ") is dropped");
            sockets.erase(sockets.begin() + static_cast<std::ptrdiff_t>(i));
        }
    // Leaves at most one socket for each pair of slot kind and ability. The walk starts at the
    // end, so the last entry wins: of three sockets A, B, C for the same pair, C stays.
    for (int32_t slotKind : SocketEntry::kSlotKinds)
        for (int32_t abilityKind : AbilityKinds())
        {
            bool kept = false;
            for (size_t i = sockets.size(); i-- > 0;)
            {
                const SocketEntry& socket = Deref(sockets[i].get());
                if (socket.slotKind != slotKind || StoneAbilityKind(socket.id) != abilityKind)
                    continue;
                if (!kept)
                    kept = true;
                else
                    sockets.erase(sockets.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    // Comes after the duplicates are gone, because GetSocketed reports just the first match for a
    // pair.
    RefreshCardSockets();
}

bool RunestoneCollection::Contains(const std::string& id) const
{
    if (FindOwned(id))
        return true;
    // A stone missing from the owned list still counts if the owner holds it by other means;
    // without an owner only the list decides.
    return m_Owner && OwnerHolds(*m_Owner, id);
}

// A collection without an owner is treated like one whose owner has no selected card: its card
// sockets are emptied.
void RunestoneCollection::RefreshCardSockets() { RefreshCardSocketsFor(m_Owner ? SelectedCardOf(*m_Owner) : nullptr); }

void RunestoneCollection::RefreshCardSocketsFor(const UpgradeCard* card)
{
    // Without a card every card socket goes, and own sockets stay as they are.
    if (!card)
    {
        for (size_t i = sockets.size(); i-- > 0;)
            if (Deref(sockets[i].get()).slotKind == SocketEntry::kCard)
                sockets.erase(sockets.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
    const std::vector<RunestoneRules::CardSlot>* slots = RunestoneRules::FindCardSlots(card->key);
    for (int32_t kind : AbilityKinds())
    {
        const NullableText current = GetSocketed(kind, SocketEntry::kCard);
        NullableText wanted;
        // The first fitting slot in table order wins, not the one with the highest level. For a
        // card at level 4 with slots of one ability opening at 5, 3 and 1, the slot opening at 3
        // is taken. If none fits, wanted stays unset.
        if (slots)
            for (const RunestoneRules::CardSlot& slot : *slots)
                if (slot.openLevel <= card->level && slot.abilityKind == kind && !slot.runestoneId.empty())
                {
                    wanted = slot.runestoneId;
                    break;
                }
        // Also covers the case where both are unset, so an ability without a card stone causes no
        // work.
        if (current == wanted)
            continue;
        if (SocketEntry* old = FindSocket(current))
            for (size_t i = 0; i < sockets.size(); ++i)
                if (sockets[i].get() == old)
                {
                    sockets.erase(sockets.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        if (wanted && !wanted->empty())
            sockets.push_back(std::make_shared<SocketEntry>(SocketEntry{wanted, SocketEntry::kCard}));
    }
    // A second pass, because a clash between an own stone and a card stone can be judged only once
    // the card stones are settled.
    for (int32_t kind : AbilityKinds())
    {
        const NullableText own = GetSocketed(kind, SocketEntry::kOwn);
        if (!own || own != GetSocketed(kind, SocketEntry::kCard))
            continue;
        const std::vector<const RunestoneDefinition*> list = RunestoneCatalog::GetGroup(static_cast<UnlockId>(kind));
        if (list.empty())
            continue;
        // Picks the stone after the current one in the group's list, wrapping at the end: in a
        // list of three, a stone at index 2 gives at = 3, and 3 % 3 leads back to index 0. A stone
        // not found in the list also leads to index 0, and a list of one yields the same stone
        // again.
        size_t at = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->Name == *own)
            {
                at = i + 1;
                break;
            }
        Deref(FindSocket(own)).id = list[at % list.size()]->Name;
    }
}

std::vector<int32_t>& RunestoneCollection::AbilityKinds()
{
    // Built once from the enum without None, in enum order, which is also the order in which the
    // socket passes visit the abilities.
    static std::vector<int32_t> s_Kinds = [] {
        std::vector<int32_t> kinds;
        for (UnlockId id : EnumValues<UnlockId>())
            if (id != UnlockId::None)
                kinds.push_back(static_cast<int32_t>(id));
        return kinds;
    }();
    return s_Kinds;
}

// ---- Modifier queries ---------------------------------------------------------------

template <class F>
void RunestoneCollection::ForEachWorkingLine(Character* character, F&& f) const
{
    // With no character no line works, so the counts and sums below return 0 and AnyMatching
    // returns false.
    if (!character)
        return;
    for (const SocketEntryRef& socket : sockets)
    {
        // Stones in card sockets add nothing to these queries.
        if (Deref(socket.get()).slotKind != SocketEntry::kOwn)
            continue;
        const RunestoneDefinition& definition = StoneDefinitionOf(socket->id);
        const int32_t abilityKind = static_cast<int32_t>(definition.Unlock);
        // A line works only while the character has the stone's ability; a stone without a bonus
        // line is passed over.
        if (abilityKind == 0 || !character->HasAbilityId(abilityKind) || !definition.Perk)
            continue;
        // Passes the definition's own line, not a copy. CollectInto relies on this, since it
        // stores the address of the line.
        f(*definition.Perk);
    }
}

int32_t RunestoneCollection::CountOf(int32_t id, Character* character)
{
    int32_t n = 0;
    ForEachWorkingLine(character, [&](const IdValuePair& line) { n += line.id == id ? 1 : 0; });
    return n;
}

void RunestoneCollection::CollectInto(int32_t id, std::vector<ModifierRecord>& list, Character* character)
{
    ForEachWorkingLine(character, [&](const IdValuePair& line) {
        // Appends to the list without clearing it, so a caller can gather records from several
        // sources.
        if (line.id == id)
            list.push_back({line, this, nullptr, &line});
    });
}

float RunestoneCollection::SumOfId(int32_t id, Character* character)
{
    float sum = 0;
    // Values of repeated lines add up: two working stones with this id and values 0.5 and 0.25
    // give 0.75.
    ForEachWorkingLine(character, [&](const IdValuePair& line) { sum += line.id == id ? line.value : 0.0f; });
    return sum;
}

float RunestoneCollection::SumMatching(ModifierKey kind, int32_t key, Character* character)
{
    float sum = 0;
    // Leaves the decision to ModifierSet::Matches, so one query can take in lines with different
    // ids, unlike SumOfId.
    ForEachWorkingLine(character, [&](const IdValuePair& line) { sum += ModifierSet::Matches(line, kind, key) ? line.value : 0.0f; });
    return sum;
}

int32_t RunestoneCollection::CountMatching(ModifierKey kind, int32_t key, Character* character)
{
    int32_t n = 0;
    ForEachWorkingLine(character, [&](const IdValuePair& line) { n += ModifierSet::Matches(line, kind, key) ? 1 : 0; });
    return n;
}

bool RunestoneCollection::AnyMatching(ModifierKey kind, int32_t key, Character* character)
{
    bool any = false;
    // After the first hit Matches is no longer called, but the walk still visits the remaining
    // sockets, since the callback cannot stop it.
    ForEachWorkingLine(character, [&](const IdValuePair& line) { any = any || ModifierSet::Matches(line, kind, key); });
    return any;
}
} // namespace Game

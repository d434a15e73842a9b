/*
 * Works out a boss hunt run: points become tiers and rewards, augments are gathered and totalled,
 * drops add up to loot, and offers of three augments are drawn. Tier rows, amounts and chances
 * come from the shared balance configuration. In RunAugmentSet the own tables are the source; the
 * modifiers, applied keys and definitions are derived from them and from the shared tables, which
 * RebuildShared fills from the participants. Recompute sums the modifiers into Totals, so a
 * changed entry shows there only after it has run.
 */
#include "Game/Gameplay/BossHunt/BossHuntRules.h"
#include "Game/Gameplay/BossHunt/CardAugments.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
namespace
{
const BalanceConfig& HuntBalance() { return Core::ServiceRegistry::get_Balance(); }
} // namespace

std::function<const AugmentDefinition*(const std::string&)>& CardAugments::Source()
{
    // Allocated once and not deleted, so it can still be used while other statics are destroyed at
    // exit. It starts empty, and Find then returns null for every key.
    static auto* source = new std::function<const AugmentDefinition*(const std::string&)>();
    return *source;
}

const AugmentDefinition* CardAugments::Find(const std::string& key)
{
    const auto& source = Source();
    return source ? source(key) : nullptr;
}

const AugmentDefinition* FindRunAugment(const std::string& key)
{
    // The balance's own augment wins when a card augment has the same key.
    if (const AugmentDefinition* d = HuntBalance().FindAugment(key))
        return d;
    return CardAugments::Find(key);
}

// ---- Tiers ---------------------------------------------------------------------------

const std::vector<ModeTierRow>& ModeTierRow::Table() { return HuntBalance().ModeTiers; }

int32_t ModeTierRow::GetTier(int32_t points)
{
    // Relies on rows in rising order of Threshold, since the loop stops at the first one out of
    // reach. With thresholds 0, 100 and 250, 120 points give the second row's tier; points below
    // the first row give 1.
    int32_t tier = 1;
    for (const ModeTierRow& row : Table())
    {
        if (row.Threshold > points)
            break;
        tier = row.Tier;
    }
    return tier;
}

int32_t ModeTierRow::GetNextTier(int32_t points)
{
    for (const ModeTierRow& row : Table())
        if (row.Threshold > points)
            return row.Tier;
    // 0 means that no higher tier is left, which GetTierProgress reads as full.
    return 0;
}

int32_t ModeTierRow::GetNextThreshold(int32_t points)
{
    for (const ModeTierRow& row : Table())
        if (row.Threshold > points)
            return row.Threshold;
    // The end is told by -1 here, because 0 could be a threshold.
    return -1;
}

// Gives null for a reward key it does not know, so callers have to check the result.
std::shared_ptr<Reward> ModeTierRow::CreateReward() const
{
    auto reward = std::make_shared<Reward>();
    reward->type = kRewardType;
    reward->sourceId = RewardKey;
    if (RewardKey == kCurrencyKey)
    {
        reward->AddAmount(CurrencyKind::Gems, Amount);
        reward->displayText = std::string(kTierRewardDisplayKey);
        return reward;
    }
    if (RewardKey == kContentKey)
    {
        if (const ContentDefinition* definition = RewardBuilder::FindDefinition(RewardKey))
            reward->displayText = definition->Text;
        Player* player = Deref(ServiceRegistry::get_Game()).get_Player();
        // Populate writes into the reward through a bare pointer; the shared pointer here keeps it
        // alive meanwhile.
        FloorOps::Populate(kContentLayout, player, false, reward.get(), nullptr);
        return reward;
    }
    LogWarning("A boss hunt tier grants an unknown reward key: " + RewardKey);
    return nullptr;
}

float GetTierProgress(int32_t points)
{
    const int32_t next = ModeTierRow::GetNextTier(points);
    // Also keeps the tier number 0 from being looked up as a row below.
    if (next == 0)
        return 1.0f;
    const BalanceConfig& balance = HuntBalance();
    const ModeTierRow* current = balance.GetTierRow(ModeTierRow::GetTier(points));
    const int32_t base = current ? current->Threshold : 0;
    const int32_t top = Deref(balance.GetTierRow(next)).Threshold;
    // Measures the way from the current tier's threshold to the next: 150 points between 100 and
    // 300 give 50 / 200 = 0.25. The casts keep this from being an integer division, which would
    // give 0.
    return std::clamp(static_cast<float>(points - base) / static_cast<float>(top - base), 0.0f, 1.0f);
}

// ---- Balance lookups -------------------------------------------------------------------

const ModeTierRow* BalanceConfig::GetTierRow(int32_t tier) const
{
    // Matches the tier's number and not its place in the list, so gaps in the numbering do no
    // harm.
    for (const ModeTierRow& row : ModeTiers)
        if (row.Tier == tier)
            return &row;
    return nullptr;
}

float BalanceConfig::GetAugmentValue(const std::string& key, int32_t kind, int32_t level) const
{
    const AugmentDefinition* d = FindAugment(key);
    if (!d)
        d = CardAugments::Find(key);
    if (!d)
        return 0.0f;
    // Kind 0 takes the first base value, any other kind the second. A base of 10 with Growth 0.2
    // at level 3 gives 10 + 3 * 10 * 0.2 = 16.
    const float base = kind == 0 ? d->BaseValue0 : d->BaseValue1;
    return base + static_cast<float>(level) * base * d->Growth;
}

std::string BalanceConfig::GetRandomAugmentKey() const
{
    // An empty table gives an empty key before an index is drawn. Card augments are not in this
    // table and so do not come up.
    if (Augments.Count() == 0)
        return {};
    return Augments.EntryAt(GameRandom::RangeInt(0, Augments.Count())).first;
}

// ---- Augments --------------------------------------------------------------------------

std::shared_ptr<IdValuePair> AugmentEntry::GetModifier()
{
    // Made on first need and then kept, so the entry and the set's Modifiers list share one
    // object. An unknown key or a modifier kind of 0 gives null.
    if (!Modifier)
        if (const AugmentDefinition* d = FindRunAugment(Key); d && d->ModifierKind != 0)
            Modifier = std::make_shared<IdValuePair>(IdValuePair{d->ModifierKind, Value});
    return Modifier;
}

void AugmentEntry::AddValue(float x)
{
    // Value and an existing modifier must move together; a modifier made later starts from Value
    // as it then stands.
    Value += x;
    if (Modifier)
        Modifier->value += x;
}

void AugmentEntry::SetValue(float x)
{
    Value = x;
    if (Modifier)
        Modifier->value = x;
}

int32_t RunAugmentSet::CountIn(const AugmentTable& table, const std::string& key)
{
    // A missing key and a null entry both count as 0.
    const AugmentEntryRef* e = table.TryGet(key);
    return e && *e ? (*e)->Count : 0;
}

float RunAugmentSet::ValueIn(const AugmentTable& table, const std::string& key)
{
    const AugmentEntryRef* e = table.TryGet(key);
    return e && *e ? (*e)->Value : 0.0f;
}

void RunAugmentSet::Apply(AugmentEntry& entry, bool recompute)
{
    std::shared_ptr<IdValuePair> modifier = entry.GetModifier();
    if (!modifier)
    {
        // A definition without a modifier kind adds nothing to the totals.
        if (std::find(AppliedKeys.begin(), AppliedKeys.end(), entry.Key) == AppliedKeys.end())
            AppliedKeys.push_back(entry.Key);
        return;
    }
    // The map is keyed by the modifier's address, which stays valid because Modifiers holds the
    // same object. The definition is stored as a copy.
    if (!m_Definitions.count(modifier.get()))
        if (const AugmentDefinition* d = FindRunAugment(entry.Key))
            m_Definitions.emplace(modifier.get(), *d);
    // A key is listed once even if several tables hold it, whereas each entry's modifier is added
    // below and counts in the totals.
    if (std::find(AppliedKeys.begin(), AppliedKeys.end(), entry.Key) == AppliedKeys.end())
        AppliedKeys.push_back(entry.Key);
    Modifiers.push_back(modifier);
    if (recompute)
        Recompute();
}

void RunAugmentSet::Recompute()
{
    BonusAggregate& totals = Deref(Totals.get());
    // Starting from nothing each time makes repeated calls harmless: no line is added twice.
    totals.Clear();
    for (const std::shared_ptr<IdValuePair>& m : Modifiers)
        totals.AddLine(*m, false);
    totals.Recalculate();
}

RunAugmentSet::RunAugmentSet() { Subscribe(); }

// Entries, modifiers and Totals are held by pointer, so the copy shares them with the original,
// and a value changed through one set is seen in the other. The copied definitions still match, as
// their keys are the addresses of those shared modifiers. The subscription is bound to this object
// and has to be made anew.
RunAugmentSet::RunAugmentSet(const RunAugmentSet& other)
    : OwnFirstKind(other.OwnFirstKind), OwnSecondKind(other.OwnSecondKind), SharedFirstKind(other.SharedFirstKind),
      SharedSecondKind(other.SharedSecondKind), AppliedKeys(other.AppliedKeys), Modifiers(other.Modifiers), Totals(other.Totals),
      Announce(other.Announce), AugmentsChanged(other.AugmentsChanged), m_Owner(other.m_Owner), m_Definitions(other.m_Definitions)
{
    Subscribe();
}

RunAugmentSet& RunAugmentSet::operator=(const RunAugmentSet& other)
{
    if (this == &other)
        return *this;
    OwnFirstKind = other.OwnFirstKind;
    OwnSecondKind = other.OwnSecondKind;
    SharedFirstKind = other.SharedFirstKind;
    SharedSecondKind = other.SharedSecondKind;
    AppliedKeys = other.AppliedKeys;
    Modifiers = other.Modifiers;
    Totals = other.Totals;
    Announce = other.Announce;
    AugmentsChanged = other.AugmentsChanged;
    m_Owner = other.m_Owner;
    m_Definitions = other.m_Definitions;
    // The subscription stays this set's own.
    return *this;
}

// The hub was given the bare this pointer, so the handler must be gone before the object is.
RunAugmentSet::~RunAugmentSet() { Unsubscribe(); }

void RunAugmentSet::Subscribe()
{
    // Records made before the gameplay set-up (a loaded save, a test's player) have no hub to hear.
    m_Events = ServiceRegistry::get_Events();
    // Without a hub m_Events stays null, and Unsubscribe then has nothing to remove.
    if (m_Events)
        m_Events->add_ModeSequenceFinished(GameEvent132Handler::BindRaw<&RunAugmentSet::OnSequenceFinished>(this));
}

void RunAugmentSet::Unsubscribe()
{
    // A hub that went first holds nothing of ours.
    if (m_Events && ServiceRegistry::get_Events() == m_Events)
        m_Events->remove_ModeSequenceFinished(GameEvent132Handler::BindRaw<&RunAugmentSet::OnSequenceFinished>(this));
    m_Events = nullptr;
}

void RunAugmentSet::Grant(const std::string& key, int32_t kind, int32_t level)
{
    AugmentTable& table = kind == 0 ? OwnFirstKind : OwnSecondKind;
    const float value = HuntBalance().GetAugmentValue(key, kind, level);
    // A repeated grant grows the entry: two grants worth 16 leave a count of 2 and a value of 32.
    // Its modifier is already listed, so Apply, which appends, would make it count twice;
    // recomputing is enough.
    if (AugmentEntryRef* found = table.TryGet(key); found && *found)
    {
        (*found)->AddCount(1);
        (*found)->AddValue(value);
        // The totals hold copies of the modifiers' values.
        Recompute();
        return;
    }
    auto entry = std::make_shared<AugmentEntry>(key, 1, value);
    table.Set(key, entry);
    Apply(*entry, true);
}

void RunAugmentSet::Put(const std::string& key, int32_t kind, float value)
{
    AugmentTable& table = kind == 0 ? OwnFirstKind : OwnSecondKind;
    // Unlike Grant, this replaces the value and leaves the count of a known entry as it was.
    if (AugmentEntryRef* found = table.TryGet(key); found && *found)
    {
        (*found)->SetValue(value);
        Recompute();
        return;
    }
    auto entry = std::make_shared<AugmentEntry>(key, 1, value);
    table.Set(key, entry);
    Apply(*entry, true);
}

// Empties what can be built again and leaves the own tables alone. Modifiers and definitions go
// together, since the definitions are keyed by the modifiers' addresses. Totals keeps its old sums
// until the next Recompute.
void RunAugmentSet::ClearDerived()
{
    Modifiers.clear();
    SharedFirstKind.Clear();
    SharedSecondKind.Clear();
    m_Definitions.clear();
    AppliedKeys.clear();
}

void RunAugmentSet::ApplyOwn(bool recompute)
{
    // Entries are applied without recomputing, so the sum is made once at the end and not for each
    // entry.
    for (auto& [key, entry] : OwnFirstKind)
        ApplyFirstKind(*entry, false);
    for (auto& [key, entry] : OwnSecondKind)
        ApplySecondKind(*entry, false);
    if (recompute)
        Recompute();
}

void RunAugmentSet::ApplyShared(bool recompute)
{
    // Appends to the modifiers already listed, so the shared tables must be filled first and must
    // not be applied twice without ClearDerived between.
    for (auto& [key, entry] : SharedFirstKind)
        ApplyFirstKind(*entry, false);
    for (auto& [key, entry] : SharedSecondKind)
        ApplySecondKind(*entry, false);
    if (recompute)
        Recompute();
}

void RunAugmentSet::Rebuild()
{
    for (AugmentTable* table : {&OwnFirstKind, &OwnSecondKind})
    {
        // Keys are collected first because removing them inside the loop would disturb the
        // iteration. An entry is dropped when it is null, has no key or count, has a value that is
        // not finite, or names an augment that can no longer be found.
        std::vector<std::string> dropped;
        for (const auto& [key, entry] : *table)
            if (!entry || entry->Key.empty() || entry->Count <= 0 || !std::isfinite(entry->Value) || !FindRunAugment(entry->Key))
                dropped.push_back(key);
        for (const std::string& key : dropped)
            table->Remove(key);
    }
    // This empties the shared tables as well; they stay empty until RebuildShared is next called.
    ClearDerived();
    ApplyOwn(true);
}

OrderedDict<std::string, int32_t> RunAugmentSet::TakeSnapshot() const
{
    OrderedDict<std::string, int32_t> snapshot;
    // A key found in several tables is stored once, with its counts of both kinds added together.
    for (const AugmentTable* table : {&OwnFirstKind, &SharedFirstKind, &OwnSecondKind, &SharedSecondKind})
        for (const auto& [key, entry] : *table)
            if (!snapshot.ContainsKey(key))
                snapshot.Set(key, GetFirstKindCount(key) + GetSecondKindCount(key));
    return snapshot;
}

void RunAugmentSet::MarkNew(const OrderedDict<std::string, int32_t>& snapshot, AugmentTable& table)
{
    for (auto& [key, entry] : table)
    {
        const int32_t* before = snapshot.TryGet(key);
        // A key is new when it was absent before or its total has grown: from 2 to 3 sets the
        // mark, from 3 to 2 leaves it as it is.
        if (!before || *before < GetFirstKindCount(key) + GetSecondKindCount(key))
            entry->New = 1;
    }
}

void RunAugmentSet::RebuildShared(const std::vector<ParticipantLine>& participants)
{
    // Taken before ClearDerived, which empties the shared tables that are part of the comparison.
    const OrderedDict<std::string, int32_t> snapshot = TakeSnapshot();
    ClearDerived();
    ApplyOwn(false);
    const Player* owner = m_Owner;
    const std::string ownName = owner && owner->get_Name() ? *owner->get_Name() : std::string();
    const bool hasOwnName = owner && owner->get_Name().has_value();
    for (const ParticipantLine& line : participants)
    {
        // The owner's own line is left out because those augments are already in the own tables
        // and would count twice. An owner without a name matches no line.
        if (hasOwnName && line.Name == ownName)
            continue;
        // Lines are merged by key before they are applied: counts 1 and 2 with values 5 and 7
        // become one shared entry of count 3 and value 12.
        for (auto [from, into] : {std::pair{&line.FirstKind, &SharedFirstKind}, std::pair{&line.SecondKind, &SharedSecondKind}})
            for (const auto& [key, entry] : *from)
            {
                if (AugmentEntryRef* found = into->TryGet(key))
                {
                    (*found)->Count += entry.Count;
                    (*found)->Value += entry.Value;
                }
                else
                    into->Set(key, std::make_shared<AugmentEntry>(entry));
            }
    }
    ApplyShared(false);
    // Announce works for one rebuild and is cleared below, so later rebuilds set no marks until it
    // is raised again.
    if (Announce)
    {
        MarkNew(snapshot, SharedFirstKind);
        MarkNew(snapshot, SharedSecondKind);
        if (AugmentsChanged)
            AugmentsChanged();
        Announce = false;
    }
    Recompute();
}

bool RunAugmentSet::IsNew(const std::string& key) const
{
    // The first table that holds the key decides, in the order listed here.
    for (const AugmentTable* table : {&OwnFirstKind, &SharedFirstKind, &OwnSecondKind, &SharedSecondKind})
        if (const AugmentEntryRef* e = table->TryGet(key))
            return (*e)->New != 0;
    return false;
}

bool RunAugmentSet::HasNew() const
{
    for (const AugmentTable* table : {&OwnFirstKind, &SharedFirstKind, &OwnSecondKind, &SharedSecondKind})
        for (const auto& [key, entry] : *table)
            if (IsNew(key))
                return true;
    return false;
}

void RunAugmentSet::ClearNewFlags()
{
    for (AugmentTable* table : {&OwnFirstKind, &SharedFirstKind, &OwnSecondKind, &SharedSecondKind})
        for (auto& [key, entry] : *table)
            entry->New = 0;
}

const AugmentDefinition* RunAugmentSet::GetDefinition(const IdValuePair& modifier) const
{
    // Looks up the address, not the contents: pass the object from Modifiers, as an equal copy
    // finds nothing. The returned pointer is good until ClearDerived or an assignment to this set.
    auto found = m_Definitions.find(&modifier);
    return found == m_Definitions.end() ? nullptr : &found->second;
}

// ---- Loot ------------------------------------------------------------------------------

std::function<double(const ModeDrop&, Player*)>& RunLoot::ScaledDropValue()
{
    // Returned by reference, so another rule can be put in its place. The rounding takes halves
    // away from zero: 2.5 becomes 3.
    static auto* scaled = new std::function<double(const ModeDrop&, Player*)>([](const ModeDrop& drop, Player*) {
        // The player's value factor is not modelled yet: it counts as 1.
        return drop.Factor == 0 ? 0.0 : std::round(static_cast<double>(drop.Factor));
    });
    return *scaled;
}

double RunLoot::Add(const ModeDrop& drop)
{
    SecondAmount += drop.Amount;
    if (drop.Item)
        Items.push_back(*drop.Item);
    IGameModel* model = ServiceRegistry::get_Game();
    // Without a game model the function is still called, with a null player.
    FirstAmount += ScaledDropValue()(drop, model ? model->get_Player() : nullptr);
    // This is the running total, not what this one drop added.
    return FirstAmount;
}

int32_t RunLoot::GetItemCount() const
{
    int32_t n = 0;
    // Counts pieces, not entries: two items of 2 and 3 make 5.
    for (const LootItem& item : Items)
        n += item.Count;
    return n;
}

std::vector<std::shared_ptr<Reward>> RunLoot::BuildRewards() const
{
    std::vector<std::shared_ptr<Reward>> rewards;
    // Amounts of zero or less give no reward, so empty loot yields an empty list. The first amount
    // is paid in Keys, the second in Gems.
    if (FirstAmount > 0)
    {
        auto r = std::make_shared<Reward>();
        r->AddAmount(CurrencyKind::Keys, FirstAmount);
        r->displayText = std::string(kLootDisplayKey);
        rewards.push_back(r);
    }
    if (SecondAmount > 0)
    {
        auto r = std::make_shared<Reward>();
        r->AddAmount(CurrencyKind::Gems, SecondAmount);
        r->displayText = std::string(ModeTierRow::kTierRewardDisplayKey);
        rewards.push_back(r);
    }
    // Drops of one key are merged into one reward: A 2, B 1 and A 3 become A 5 and B 1.
    OrderedDict<std::string, int32_t> perKey;
    for (const LootItem& item : Items)
    {
        if (int32_t* count = perKey.TryGet(item.Key))
            *count += item.Count;
        else
            perKey.Set(item.Key, item.Count);
    }
    for (const auto& [key, count] : perKey)
    {
        auto r = std::make_shared<Reward>();
        r->itemLines.push_back(std::make_shared<ItemAmount>(key, count));
        rewards.push_back(r);
    }
    return rewards;
}

std::string RunLoot::ToString() const
{
    return "loot " + std::to_string(FirstAmount) + " / " + std::to_string(SecondAmount) + " / " + std::to_string(GetItemCount()) + " items";
}

// ---- Offers ----------------------------------------------------------------------------

std::shared_ptr<AugmentOffer> AugmentOffer::Create(int32_t value, int32_t level)
{
    auto offer = std::make_shared<AugmentOffer>();
    offer->Value = value;
    offer->Level = level;
    const BalanceConfig& balance = HuntBalance();
    for (int i = 0; i < 3; ++i)
    {
        AugmentChoice choice;
        choice.Key = balance.GetRandomAugmentKey();
        // Redraws until the key differs from the earlier choices, but 1000 times at most. With
        // only two augments in the table a third distinct key does not exist, and the limit lets
        // the offer finish with a repeat.
        for (int draw = 0; draw < 1000 && offer->Contains(choice.Key); ++draw)
            choice.Key = balance.GetRandomAugmentKey();
        // The test for a chance above 0 comes first, since a draw of exactly 0 would otherwise
        // pass the comparison. It also means that no random number is used up when premium choices
        // are off.
        choice.Premium = balance.AugmentPremiumChance > 0 && GameRandom::Value() <= balance.AugmentPremiumChance ? 1 : 0;
        offer->Choices.push_back(choice);
    }
    return offer;
}

bool AugmentOffer::Contains(const std::string& key) const
{
    return std::any_of(Choices.begin(), Choices.end(), [&](const AugmentChoice& c) { return c.Key == key; });
}

int32_t AugmentOffer::CountTaken() const
{
    return static_cast<int32_t>(std::count_if(Choices.begin(), Choices.end(), [](const AugmentChoice& c) { return c.Taken == 1; }));
}

std::string AugmentOffer::GetChoiceKey(int32_t index) const
{
    const AugmentChoice& c = At(Choices, index);
    // The suffix tells a premium choice from a plain one of the same augment.
    return c.Key + (c.Premium ? kPremiumSuffix : kPlainSuffix);
}

double AugmentOffer::GetChoiceAmount(int32_t index) const
{
    const BalanceConfig& balance = HuntBalance();
    // The amount depends on the premium mark alone, not on which augment it is.
    return At(Choices, index).Premium ? balance.PremiumChoiceAmount : balance.PlainChoiceAmount;
}

void AugmentOffer::ClearTaken()
{
    // Keys and premium marks stay, so the same three choices can be taken again.
    for (AugmentChoice& c : Choices)
        c.Taken = 0;
}
} // namespace Game

#include "Game/Gameplay/BossHunt/BossHuntRules.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "ScriptApi/Random.h"

namespace Game
{
std::vector<ModeTierRow>& ModeTierRow::Table()
{
    static auto* rows = new std::vector<ModeTierRow>();
    return *rows;
}

int32_t ModeTierRow::GetTier(int32_t points)
{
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
    return 0;
}

int32_t ModeTierRow::GetNextThreshold(int32_t points)
{
    for (const ModeTierRow& row : Table())
        if (row.Threshold > points)
            return row.Threshold;
    return -1;
}

float ModeTierRow::GetTierProgress(int32_t points)
{
    if (GetNextTier(points) == 0)
        return 1.0f;
    const int32_t next = GetNextThreshold(points);
    int32_t from = 0;
    for (const ModeTierRow& row : Table())
        if (row.Threshold <= points)
            from = row.Threshold;
    if (next <= from)
        return 1.0f;
    return std::clamp(static_cast<float>(points - from) / static_cast<float>(next - from), 0.0f, 1.0f);
}

AugmentConfig& AugmentConfig::Current()
{
    static auto* config = new AugmentConfig();
    return *config;
}

float AugmentConfig::GetValue(const std::string& key, int32_t kind, int32_t level) const
{
    const AugmentDefinition* d = Find(key);
    if (!d)
        return 0.0f;
    const float base = kind == 0 ? d->BaseValue0 : d->BaseValue1;
    return base + static_cast<float>(level) * base * d->Growth;
}

std::string AugmentConfig::GetRandomKey() const
{
    if (Definitions.Count() == 0)
        return {};
    return Definitions.EntryAt(OrvanEngine::Random::RangeInt(0, Definitions.Count())).first;
}

std::shared_ptr<IdValuePair> AugmentEntry::GetModifier()
{
    if (!Modifier)
        if (const AugmentDefinition* d = AugmentConfig::Current().Find(Key); d && d->ModifierKind != 0)
            Modifier = std::make_shared<IdValuePair>(IdValuePair{d->ModifierKind, Value});
    return Modifier;
}

void AugmentEntry::AddValue(float x)
{
    Value += x;
    if (Modifier)
        Modifier->value += x;
}

void RunAugmentGrants::Grant(const std::string& key, int32_t kind, int32_t level)
{
    OrderedDict<std::string, std::shared_ptr<AugmentEntry>>& table = kind == 0 ? OwnFirstKind : OwnSecondKind;
    const float value = AugmentConfig::Current().GetValue(key, kind, level);
    if (std::shared_ptr<AugmentEntry>* found = table.TryGet(key))
    {
        (*found)->AddCount(1);
        (*found)->AddValue(value);
        return;
    }
    auto entry = std::make_shared<AugmentEntry>(key, 1, value);
    table.Set(key, entry);
    if (std::shared_ptr<IdValuePair> modifier = entry->GetModifier())
        Modifiers.push_back(modifier);
    if (std::find(AppliedKeys.begin(), AppliedKeys.end(), key) == AppliedKeys.end())
        AppliedKeys.push_back(key);
}

int32_t RunAugmentGrants::GetCount(const std::string& key, int32_t kind) const
{
    const auto* e = (kind == 0 ? OwnFirstKind : OwnSecondKind).TryGet(key);
    return e ? (*e)->Count : 0;
}

float RunAugmentGrants::GetValue(const std::string& key, int32_t kind) const
{
    const auto* e = (kind == 0 ? OwnFirstKind : OwnSecondKind).TryGet(key);
    return e ? (*e)->Value : 0.0f;
}

std::shared_ptr<AugmentOffer> AugmentOffer::Create(int32_t value, int32_t level)
{
    auto offer = std::make_shared<AugmentOffer>();
    offer->Value = value;
    offer->Level = level;
    const AugmentConfig& config = AugmentConfig::Current();
    for (int i = 0; i < 3; ++i)
    {
        AugmentChoice choice;
        choice.Key = config.GetRandomKey();
        for (int draw = 0; draw < 1000 && offer->Contains(choice.Key); ++draw)
            choice.Key = config.GetRandomKey();
        choice.Premium = config.PremiumChance > 0 && OrvanEngine::Random::Range(0.0f, 1.0f) <= config.PremiumChance ? 1 : 0;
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
    return c.Key + (c.Premium ? kPremiumSuffix : kPlainSuffix);
}

double AugmentOffer::GetChoiceAmount(int32_t index) const
{
    const AugmentConfig& config = AugmentConfig::Current();
    return At(Choices, index).Premium ? config.PremiumChoiceAmount : config.PlainChoiceAmount;
}

void AugmentOffer::ClearTaken()
{
    for (AugmentChoice& c : Choices)
        c.Taken = 0;
}
} // namespace Game

#include "Game/Presentation/Effects/EffectPalette.h"

#include <cmath>
#include <exception>
#include <map>
#include <set>

#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Presentation/Effects/EffectKind.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
constexpr const char* kLogPrefix = "Effects: ";

std::map<int32_t, std::vector<int32_t>>& Configured()
{
    static auto* groups = new std::map<int32_t, std::vector<int32_t>>();
    return *groups;
}

std::string ReadText(const char* path)
{
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(path);
    return asset && asset->get_text() ? asset->get_text()->ToUTF8() : std::string();
}
} // namespace

void EffectColorPalette::Describe(JsonFields<EffectColorPalette>& f)
{
    f("hit", &EffectColorPalette::Hit)("statusA", &EffectColorPalette::StatusA)("statusB", &EffectColorPalette::StatusB)(
        "statusC", &EffectColorPalette::StatusC)("auraA", &EffectColorPalette::AuraA)("auraB", &EffectColorPalette::AuraB)("auraC", &EffectColorPalette::AuraC);
}

std::string EffectColorPalette::Refusal(const EffectColorPalette& p)
{
    const std::pair<const char*, const OrvanEngine::Color*> colours[] = {{"hit", &p.Hit},     {"statusA", &p.StatusA}, {"statusB", &p.StatusB},
                                                                          {"statusC", &p.StatusC}, {"auraA", &p.AuraA},     {"auraB", &p.AuraB},
                                                                          {"auraC", &p.AuraC}};
    for (const auto& [name, c] : colours)
    {
        const std::pair<const char*, float> channels[] = {{"r", c->r}, {"g", c->g}, {"b", c->b}, {"a", c->a}};
        for (const auto& [channel, v] : channels)
            if (!(v >= 0.0f && v <= 1.0f))
                return std::string(name) + "." + channel + ": a number from 0 to 1 is expected";
    }
    return std::string();
}

EffectColorPalette EffectColorPalette::Load()
{
    const std::string text = ReadText(kResourcePath);
    if (text.empty())
    {
        LogWarning(std::string(kLogPrefix) + "no palette at " + kResourcePath + ": effects keep their own colours");
        return EffectColorPalette();
    }
    try
    {
        const EffectColorPalette palette = JsonRead<EffectColorPalette>(text);
        const std::string why = Refusal(palette);
        if (why.empty())
            return palette;
        LogError(std::string(kLogPrefix) + "the palette is refused: " + why);
    }
    catch (const std::exception& e)
    {
        LogError(std::string(kLogPrefix) + "the palette does not read: " + e.what());
    }
    return EffectColorPalette();
}

std::string EffectConfig::Refusal(const EffectConfig& config)
{
    for (const auto& [field, name] : {std::pair<const char*, const std::string*>{"statusB", &config.statusB}, {"statusC", &config.statusC}})
    {
        EffectKind kind{};
        if (!TryParseEnumName(*name, kind) || kind == EffectKind::None)
            return std::string(field) + ": " + (name->empty() ? std::string("an effect kind is expected") : *name + " is no effect kind");
    }
    return std::string();
}

EffectConfig::Kinds EffectConfig::Load()
{
    const std::string text = ReadText(kResourcePath);
    if (text.empty())
    {
        LogWarning(std::string(kLogPrefix) + "no effect configuration at " + kResourcePath + ": no effect flashes a view");
        return Kinds();
    }
    try
    {
        const EffectConfig config = JsonRead<EffectConfig>(text);
        const std::string why = Refusal(config);
        if (why.empty())
        {
            EffectKind b{}, c{};
            TryParseEnumName(config.statusB, b);
            TryParseEnumName(config.statusC, c);
            return Kinds{static_cast<int32_t>(b), static_cast<int32_t>(c)};
        }
        LogError(std::string(kLogPrefix) + "the effect configuration is refused: " + why);
    }
    catch (const std::exception& e)
    {
        LogError(std::string(kLogPrefix) + "the effect configuration does not read: " + e.what());
    }
    return Kinds();
}

std::string BonusGroups::Refusal(const BonusGroups& table)
{
    std::set<int32_t> seen;
    for (size_t i = 0; i < table.groups.size(); ++i)
    {
        const BonusGroup& g = table.groups[i];
        const std::string at = "groups[" + std::to_string(i) + "]";
        if (g.group < 1)
            return at + ".group: a positive whole number is expected";
        if (!seen.insert(g.group).second)
            return at + ".group: " + std::to_string(g.group) + " is listed twice";
        std::set<int32_t> kinds;
        for (size_t k = 0; k < g.kinds.size(); ++k)
        {
            if (g.kinds[k] < 1)
                return at + ".kinds[" + std::to_string(k) + "]: a positive bonus kind is expected";
            if (!kinds.insert(g.kinds[k]).second)
                return at + ".kinds[" + std::to_string(k) + "]: " + std::to_string(g.kinds[k]) + " is listed twice";
        }
    }
    return std::string();
}

void BonusGroups::Set(const BonusGroups& table)
{
    Clear();
    const std::string why = Refusal(table);
    if (!why.empty())
    {
        LogError(std::string(kLogPrefix) + "the bonus groups are refused: " + why);
        return;
    }
    for (const BonusGroup& g : table.groups)
        Configured()[g.group] = g.kinds;
}

void BonusGroups::Clear() { Configured().clear(); }

void BonusGroups::Load()
{
    Clear();
    const std::string text = ReadText(kResourcePath);
    if (text.empty())
    {
        LogWarning(std::string(kLogPrefix) + "no bonus groups at " + kResourcePath + ": no bonus chooses a look");
        return;
    }
    try
    {
        Set(JsonRead<BonusGroups>(text));
    }
    catch (const std::exception& e)
    {
        LogError(std::string(kLogPrefix) + "the bonus groups do not read: " + e.what());
    }
}

const std::vector<int32_t>& BonusGroups::Entries(int32_t group)
{
    static const std::vector<int32_t> none;
    const auto found = Configured().find(group);
    return found == Configured().end() ? none : found->second;
}

int32_t BonusGroups::KindOf(Character& character, int32_t group) { return character.GetHighestOwnedUpgrade(Entries(group)); }
} // namespace Game

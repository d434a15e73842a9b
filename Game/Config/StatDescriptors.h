#pragma once
// Stat descriptors: one measurable quantity of the player's progress each,
// read from the progress records (through IStatFacts), and phrased for goals
// and screens. The table holds one shared descriptor per name.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Game/Base/OrderedDict.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/SpriteRef.h"
#include "Game/Events/GameplaySeams.h"
#include "ScriptApi/Object.h"

namespace Game
{
class StatDescriptor
{
public:
    // Replaced by the value, and (range descriptors) by the start index.
    static constexpr const char* kValuePlaceholder = "{value}";
    static constexpr const char* kStartPlaceholder = "{start}";
    static constexpr const char* kHighlightClose = "</color>";

    virtual ~StatDescriptor() = default;
    virtual bool IsAvailable(Player& player) = 0;
    // With a record: that record's quantity alone; without: the player's plus the active character's.
    virtual double GetValue(Player& player, ProgressRecord* record) = 0;
    // current = value - start; current / target clamped to [0, 1], 0 when target is not above 0.
    virtual float GetProgress(Player& player, double& current, double start, double target);
    // The template (none: the localised description) with the value placeholder filled.
    virtual std::string GetDescription(bool highlight, const std::optional<std::string>& textTemplate, double value);
    // The value's fixed text: rounded to a whole number with thousands separated by commas.
    static std::string FormatValue(double value);

    int32_t Group = 0;
    SpriteRef Icon, SmallIcon;
    std::string DescriptionKey, TitleKey;
};

// The descriptor kinds; those with a parameter keep it in Parameter.
enum class StatDescriptorKind
{
    Counter1, Counter2, Counter3, Counter4, Counter5, Counter6, Total1, Total2,
    NamedCount, NamedAmount, KindCount, IndexRange,
};
std::shared_ptr<StatDescriptor> MakeStatDescriptor(StatDescriptorKind kind, int32_t parameter = 0);

struct StatDescriptorTable
{
    static const SpriteRef& DefaultIcon();
    static const SpriteRef& DefaultSmallIcon();
    static constexpr int32_t SlotLimit = 3;
    static const OrderedDict<std::string, std::shared_ptr<StatDescriptor>>& DescriptorsByKey();
    // Null for an empty or unknown key.
    static StatDescriptor* Find(const std::string& key);
    // The loaded sprite (PresentationSeams::Sprites) of a goal's reward: its
    // definition's icon, or without one the currency-2 icon when it pays an
    // amount; null when it gives nothing or no sprite source is published (one
    // warning). A null goal: the null-reference error.
    static OrvanEngine::Ref<OrvanEngine::Object> GetRewardIcon(const Goal* goal);
    // The text beside it: the amount, or the ceremony presenter's amount text of
    // the definition without its plus signs ("?" when it has none); none when
    // the goal gives nothing.
    static std::optional<std::string> GetRewardText(const Goal* goal);
    static constexpr const char* kNoAmountText = "?";
    static constexpr const char* kRemovedFromAmountText = "+";
};

// The descriptor table as the goals read it.
class StatDescriptorSeam final : public IStatDescriptors
{
public:
    bool TryGetProgress(const std::string& key, Player* player, double& current, double start, double target, float& progress) override;
};
} // namespace Game

#pragma once
// What the screens turn into display text: numbers (abbreviated by powers of a
// thousand), percentages, durations and clocks with localised unit words, rich-text
// colour markup, the placeholder fill of effect texts; and the icon rows' layout
// and tints. Main thread only: the duration texts share one builder.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptApi/Color.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine::UI
{
class Image;
}

namespace Game
{
class Character;
class IModifierSource;
class LevelRecord;
struct IdValuePair;

// What a stat description reads of a character.
class IStatDescriptionFacts
{
public:
    virtual ~IStatDescriptionFacts() = default;
    // The total of stat 1 over the equipment.
    virtual double GetEquipmentStatTotal() = 0;
    // The value of stat kind after the character's modifiers, from the base value.
    virtual double GetModifiedStat(int32_t kind, double base) = 0;
    // The summary's two amounts and its count.
    virtual int32_t GetSummary(double& first, double& second) = 0;
    // The factor of the character for the prototype the tuning names.
    virtual float GetPrototypeFactor() = 0;
};

// A fighting character's facts: its skill power with buffs, its modifier of the
// stat's number applied to the base (as the ability hits apply it). No record
// summary is kept per character: an empty one. The prototype factor is the
// lifetime of the prototype the character tuning names, after the character's
// modifier 54 (0 without that prototype).
class CharacterStatFacts final : public IStatDescriptionFacts
{
public:
    explicit CharacterStatFacts(Character& character) : m_Character(character) {}
    double GetEquipmentStatTotal() override;
    double GetModifiedStat(int32_t kind, double base) override;
    int32_t GetSummary(double& first, double& second) override;
    float GetPrototypeFactor() override;

private:
    Character& m_Character;
};

// The tuning factors of the stat descriptions (the tuning sections' values).
struct StatTuning
{
    float Kind1Factor = 0;
    float CombatFactor = 0, Combat108Factor = 0;
    int32_t CombatWhole = 0, Combat106Whole = 0, Combat108Whole = 0;
    float Kind11Factor = 0, Kind13Factor = 0, Kind14Factor = 0;
    // From the loaded tuning settings (none loaded: the null-reference error).
    static StatTuning FromConfig();
};

// What a record summary shows: five amounts, two counts, two ids of the tuning
// table and one of the kind catalogue (0: none).
struct RecordSummary
{
    double Amounts[5] = {};
    int32_t Counts[2] = {};
    int32_t TuningIds[2] = {};
    int32_t CatalogueId = 0;
    // The level record's defeats, damage, coins gained, best score and best flagged
    // damage; its highest floor and completions; it names no table entries.
    static RecordSummary From(const LevelRecord& record);
};

struct UiConstants
{
    static constexpr const char* HighlightColorCode = "FDEDBA"; // (253, 237, 186)
    static constexpr const char* IncreaseColorCode = "9FFF71";  // (159, 255, 113)
    static constexpr const char* AccentColorCode = "FFE981";    // (255, 233, 129)
    static constexpr OrvanEngine::Color IconColorFull{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr OrvanEngine::Color IconColorFaded{1.0f, 1.0f, 1.0f, 0.5f};
    static constexpr OrvanEngine::Color DisabledIconColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 230 / 255.0f};
    static constexpr OrvanEngine::Color DisabledIconColorFaded{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 0.5f};
    // What a locked level's art fades to.
    static constexpr OrvanEngine::Color lockedTint{137 / 255.0f, 137 / 255.0f, 137 / 255.0f, 1.0f};
    // The palette of ColorizeIndexed.
    static std::span<const OrvanEngine::Color> Palette();
    // The sheet and sprites of the comparison arrows.
    static constexpr const char* ArrowSheet = "MainSheet";
    static constexpr const char* LowerArrowSprite = "arrow_down";
    static constexpr const char* HigherArrowSprite = "arrow_up";
    // The popup transition of the framed windows and of the list window.
    static constexpr float popupStartScale = 0.8f;
    static constexpr float popupOpenDuration = 0.125f;
    static constexpr float popupCloseDuration = 0.075f;
    static constexpr int32_t slideInEasing = 14;
    static constexpr int32_t popupCloseEasing = 16;
    static constexpr float popupDimAlpha = 0.85f;
    static constexpr float listStartScale = 0.9f;
    static constexpr float listOpenDuration = 0.1f;
    static constexpr float listCloseDuration = 0.05f;
    static constexpr int32_t listCloseEasing = 4;
    static constexpr float listDimAlpha = 0.25f;
    // The models the menu manager's character view pool keeps loaded.
    static constexpr int32_t CharacterViewPoolCapacity = 4;
};

struct MenuHelper
{
    // Localisation keys of the unit words.
    static constexpr const char* kDaysKey = "time.days";
    static constexpr const char* kHoursKey = "time.hours";
    static constexpr const char* kMinutesKey = "time.minutes";
    static constexpr const char* kSecondsKey = "time.seconds";
    static constexpr const char* kSeparator = " ";
    static constexpr const char* kClockSeparator = ":";
    static constexpr const char* kPlus = "+";
    static constexpr const char* kPercent = "%";
    static constexpr const char* kColorOpen = "<color=#";
    static constexpr const char* kColorOpenEnd = ">";
    static constexpr const char* kColorClose = "</color>";
    // The placeholders of effect texts, in the order they are looked for.
    static constexpr const char* kPercentPlaceholder = "{P}";
    static constexpr const char* kValuePlaceholder = "{V}";
    static constexpr const char* kDurationPlaceholder = "{D}";
    static constexpr const char* kFactorPlaceholder = "{F}";
    static constexpr int64_t kTicksPerSecond = 10000000;
    // The placeholder a described effect's value stands in (one of the four above).
    static constexpr const char* kEffectPattern = R"((\{[PVDF]\}))";
    // The stat descriptions' value, whole-number and extra placeholders.
    static constexpr const char* kStatValuePlaceholder = "{S}";
    static constexpr const char* kStatWholePlaceholder = "{W}";
    static constexpr const char* kStatExtraPlaceholder = "{X}";
    // The record summary's placeholders are "{0}" to "{19}": label, value, label, ...
    static constexpr int32_t kRecordPlaceholders = 20;
    static constexpr const char* kRecordLabelKeyPrefix = "record.label.";
    static constexpr const char* kNone = "-";
    static constexpr const char* kKindNameKeyPrefix = "kind.name.";
    static constexpr const char* kDefaultKindNameKey = "kind.name.default";

    static std::string FormatNumber(double value);
    static std::string FormatPlain(double value);
    static std::string FormatPercent(bool showSign, float x);
    static int32_t GetAmountSteps(double x);

    static std::string Colorize(std::string_view text) { return InColor(HighlightCode(), text); }
    static std::string ColorizeAccent(std::string_view text) { return InColor(UiConstants::AccentColorCode, text); }
    static std::string ColorizeIndexed(int32_t index, std::string_view text, float opacity);
    static std::string InColor(std::string_view code, std::string_view text);
    static std::string Replace(std::string_view text, std::string_view placeholder, std::string_view replacement);
    static std::string ReplaceInt(std::string_view text, std::string_view placeholder, int64_t value);
    static std::string ReplaceColoredInt(std::string_view text, std::string_view placeholder, int64_t value);
    static std::string ReplaceColored(std::string_view text, std::string_view placeholder, std::string_view value);

    // Whole seconds; a negative duration counts as 0.
    static std::string FormatDuration(int64_t seconds, bool compact);
    static std::string FormatTimeSpan(int64_t ticks) { return FormatDuration(ticks / kTicksPerSecond, false); }
    static std::string FormatDurationWithSeconds(int64_t seconds, bool compact);
    static std::string FormatDaysHours(int64_t seconds);
    static std::string FormatTimeSpanDaysHours(int64_t ticks) { return FormatDaysHours(ticks / kTicksPerSecond); }
    static std::string FormatHoursMinutes(int64_t seconds);
    // Minutes within the hour and seconds: an hour or more wraps.
    static std::string FormatClock(int64_t seconds);

    // Fills the first placeholder found (percent, value, duration, factor) with its value.
    static std::string FillEffectValues(std::string_view text, bool percentStyle, bool withUnit, bool colorize, float a, float b, float c, float d);

    // Kinds 7, 9, 10, 11, 12 and 13 have a name each; every other kind the default name.
    static std::string GetKindName(int32_t kind);
    // The selected kind, or with none selected (0) whether the character has a bonus
    // of the kind; no character with none selected: false.
    static bool IsKindActive(int32_t kind, IModifierSource* character, int32_t selectedKind);
    // The effect's description with the first placeholder filled (a percentage unless
    // the effect's value is flat); the empty text, a warning logged, for an effect
    // without a definition.
    static std::string FormatEffectDescription(int32_t effectId, bool colorize, float a, float b, float c, float d);
    // An entry (a perk, a modifier) by its value and its definition's two factors.
    static std::string FormatEffectDescription(const IdValuePair& entry, bool colorize);
    // The description with its placeholder filled from the entry's value and the
    // definition's factors, extra added; the description as it is without one.
    static std::string FormatEffectEntry(const IdValuePair& entry, bool colorize, float extra);
    // As the entry, for a holder of the count: the value at level 1 and, above
    // level 1, the increase to the count's level; the empty text without a placeholder.
    static std::string FormatEffectProgression(int32_t count, const IdValuePair& entry);
    // The template with the stat kind's value (and its increase), whole number and extra.
    static std::string FormatStatDescription(std::string_view text, IStatDescriptionFacts& character, int32_t kind, int32_t code, bool showIncrease, bool colorize);
    static std::string FormatStatDescription(std::string_view text, IStatDescriptionFacts& character, int32_t kind, int32_t code, bool showIncrease, bool colorize,
                                             const StatTuning& tuning);
    // The key's text with its twenty placeholders filled, every value highlighted;
    // an id its table lacks is logged as a warning and shown as none.
    static std::string FormatRecordSummary(std::string_view key, const RecordSummary& record);

    // The game object of component i is active exactly when i < count.
    static void SetActiveCount(std::span<const OrvanEngine::Ref<OrvanEngine::Component>> components, int32_t count);
    template <class T>
    static void SetActiveCount(const std::vector<OrvanEngine::Ref<T>>& components, int32_t count)
    {
        const std::vector<OrvanEngine::Ref<OrvanEngine::Component>> all(components.begin(), components.end());
        SetActiveCount(std::span<const OrvanEngine::Ref<OrvanEngine::Component>>(all), count);
    }
    // Five icons over their anchors: 1..5 shown centred on anchor 2, any other count none.
    static void LayoutIconRow(std::span<const OrvanEngine::Ref<OrvanEngine::UI::Image>> icons, std::span<const OrvanEngine::Vector3> anchors, int32_t count,
                              bool greyed);
    static void ShowIconStates(std::span<const OrvanEngine::Ref<OrvanEngine::UI::Image>> icons, int32_t count, bool opaque);
    static void ShowComparisonArrow(const OrvanEngine::Ref<OrvanEngine::UI::Image>& image, bool showLower, float a, float b);

private:
    static const char* HighlightCode() { return UiConstants::HighlightColorCode; }
};
} // namespace Game

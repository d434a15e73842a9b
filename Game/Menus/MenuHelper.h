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
struct UiConstants
{
    static constexpr const char* HighlightColorCode = "FDEDBA"; // (253, 237, 186)
    static constexpr const char* IncreaseColorCode = "9FFF71";  // (159, 255, 113)
    static constexpr const char* AccentColorCode = "FFE981";    // (255, 233, 129)
    static constexpr OrvanEngine::Color IconColorFull{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr OrvanEngine::Color IconColorFaded{1.0f, 1.0f, 1.0f, 0.5f};
    static constexpr OrvanEngine::Color DisabledIconColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 230 / 255.0f};
    static constexpr OrvanEngine::Color DisabledIconColorFaded{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 0.5f};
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

    // The game object of component i is active exactly when i < count.
    static void SetActiveCount(std::span<const OrvanEngine::Ref<OrvanEngine::Component>> components, int32_t count);
    // Five icons over their anchors: 1..5 shown centred on anchor 2, any other count none.
    static void LayoutIconRow(std::span<const OrvanEngine::Ref<OrvanEngine::UI::Image>> icons, std::span<const OrvanEngine::Vector3> anchors, int32_t count,
                              bool greyed);
    static void ShowIconStates(std::span<const OrvanEngine::Ref<OrvanEngine::UI::Image>> icons, int32_t count, bool opaque);
    static void ShowComparisonArrow(const OrvanEngine::Ref<OrvanEngine::UI::Image>& image, bool showLower, float a, float b);

private:
    static const char* HighlightCode() { return UiConstants::HighlightColorCode; }
};
} // namespace Game

/*
 * Turns numbers, durations, effects, stats and records into display strings, and sets the
 * visibility, tint and position of icon images. The text paths are layered: a caller's value
 * becomes a string through FormatNumber or an engine format, may be wrapped in colour markup by
 * InColor, and then takes a placeholder's place through Replace. Description texts come from
 * LocalizedText by key, and their figures from the config tables or from a facts interface. The
 * state kept here is two formatters, a regex and one string builder, all function-local statics;
 * the duration methods share the builder, so they must not run inside one another.
 */
#include "Game/Menus/MenuHelper.h"

#include <charconv>
#include <cmath>
#include <regex>

#include "Game/Base/Text.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigTables.h"
#include "Game/Config/EffectDefinitions.h"
#include "Game/Config/KindCatalog.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Events/CharacterPerks.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/NumberFormatters.h"
#include "ScriptApi/EngineString.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Image.h"

namespace Game
{
namespace
{
const AbbreviatedNumberFormatter& Abbreviating()
{
    // Built at the first call and kept, so the frequent number texts don't construct a formatter
    // each time.
    static const AbbreviatedNumberFormatter formatter;
    return formatter;
}

const InvariantNumberFormatter& Plain()
{
    static const InvariantNumberFormatter formatter;
    return formatter;
}

// The duration texts' one builder.
std::string& Builder()
{
    // The string keeps its capacity between calls, but each call empties it. The duration methods
    // therefore return a copy, and a second call made while a text is still being assembled would
    // wipe that text.
    static std::string builder;
    builder.clear();
    return builder;
}

void AppendInt(std::string& out, int64_t value)
{
    // The longest int64_t takes 20 characters with its sign, so to_chars can't run out of room. It
    // writes no terminator, hence the append by end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendTwoDigits(std::string& out, int64_t value)
{
    // Expects a value of 0 or more: the padding goes in front of whatever AppendInt writes, sign
    // included. FormatClock clamps its seconds first.
    if (value < 10)
        out.push_back('0');
    AppendInt(out, value);
}

void AppendUnit(std::string& out, int64_t value, const char* key, bool separator)
{
    // The number and its unit word are joined without a space; the separator only stands after the
    // word, ahead of a following unit.
    AppendInt(out, value);
    out += LocalizedText::Get(key);
    if (separator)
        out += MenuHelper::kSeparator;
}

std::string Hex2(float channel)
{
    static const char* const digits = "0123456789ABCDEF";
    // Rounded into 0..255; a non-number channel is 0.
    float v = channel * 255.0f + 0.5f;
    // The range is tested before the cast because converting a float outside int's range is
    // undefined. A NaN fails both comparisons and ends at 0. For example 159/255 gives about
    // 159.5, cut to 159, which is written as 9F.
    const int n = v >= 255.0f ? 255 : v > 0.0f ? static_cast<int>(v) : 0;
    return {digits[n >> 4], digits[n & 15]};
}

std::string FormatFloat(const char* format, float value) { return OrvanEngine::EngineString::Format(format, {static_cast<double>(value)}); }
} // namespace

std::span<const OrvanEngine::Color> UiConstants::Palette()
{
    // Static storage keeps the returned span valid after the call. The position in this array is
    // the index ColorizeIndexed takes, so reordering the entries changes the colours of existing
    // callers.
    static constexpr OrvanEngine::Color palette[] = {
        {1.0f, 1.0f, 1.0f, 1.0f},
        {159 / 255.0f, 255 / 255.0f, 113 / 255.0f, 1.0f},
        {99 / 255.0f, 229 / 255.0f, 255 / 255.0f, 1.0f},
        {213 / 255.0f, 128 / 255.0f, 255 / 255.0f, 1.0f},
        {255 / 255.0f, 193 / 255.0f, 64 / 255.0f, 1.0f},
        {255 / 255.0f, 96 / 255.0f, 96 / 255.0f, 1.0f},
    };
    return palette;
}

// Fixed decimals as the invariant number format writes them, without its format
// parse: a value that may lie half-way between two results goes the format's way
// (halves away from zero), every other one is rounded exactly by to_chars.
static bool AppendFixedFast(std::string& out, double v, int decimals)
{
    // A decimal tie can only occur when v times 2^(decimals+1) is whole, so this test catches
    // every tie, along with some harmless values such as whole numbers. With 2 decimals, 0.125
    // times 8 is 1 and is refused; 1.234 times 8 is 9.872 and goes on. On false nothing has been
    // appended, so the caller can still use the formatter.
    if (!std::isfinite(v) || std::fabs(v) >= 0x1p52 || std::ldexp(v, decimals + 1) == std::trunc(std::ldexp(v, decimals + 1)))
        return false;
    // Below 2^52 the whole part has at most 16 digits, so the buffer is ample for the 0 or 2
    // decimals asked for here.
    char buf[352];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr;
    out.append(buf, end);
    return true;
}

std::string MenuHelper::FormatNumber(double value)
{
    // The abbreviating formatter's rule, the common cases formatted directly.
    const double e = value > 0.0 ? std::log10(value) : 0.0;
    // The index of the thousands group: 1234 has a logarithm of about 3.09 and falls in group 1.
    // Zero, negative and NaN values were given e = 0 and fall in group 0, as do values under 1000,
    // so they are written without a suffix.
    const double third = std::floor(e / 3.0);
    std::string text;
    if (third <= 0.0)
        return AppendFixedFast(text, value, 0) ? text : Abbreviating().Format(value);
    // Written as a negated "less than" so that an infinite value, whose group is infinite too,
    // also leaves here before the cast to int below.
    if (!(third < static_cast<double>(AbbreviatedNumberFormatter::Suffixes().size())))
        return Abbreviating().Format(value);
    const int k = static_cast<int>(third);
    const double scaled = value / std::pow(10.0, 3.0 * k);
    if (!AppendFixedFast(text, scaled, 2))
        return Abbreviating().Format(value);
    const size_t point = text.find(AbbreviatedNumberFormatter::kDecimalPoint);
    // Cuts the text to about three significant digits. 1234 becomes "1.23" and keeps four
    // characters; 12345.6 becomes "12.35" and keeps "12.3"; 123456 becomes "123.46" and keeps
    // three, so that no bare decimal point is left at the end. The cut digits are dropped, not
    // rounded again.
    const size_t keep = point == 1 || point == 2 ? 4 : point == 3 ? 3 : text.size();
    if (text.size() > keep)
        text.resize(keep);
    return text + AbbreviatedNumberFormatter::Suffixes()[static_cast<size_t>(k)];
}

std::string MenuHelper::FormatPlain(double value) { return Plain().Format(value); }

std::string MenuHelper::FormatPercent(bool showSign, float x)
{
    // x is a fraction: 0.256 with the sign asked for gives "+26%". The number goes through the
    // abbreviation as well, so 12.345 is shown as 1.23 with the thousands suffix before the
    // percent sign. Zero gets no plus, and a negative value brings its own minus.
    const std::string s = FormatNumber(static_cast<double>(x) * 100.0);
    return x > 0.0f && showSign ? kPlus + s + kPercent : s + kPercent;
}

int32_t MenuHelper::GetAmountSteps(double x)
{
    // The thresholds are tested from the highest down and are exclusive: 200 gives 2, 201 gives 4,
    // and 6000 still gives 12. Reordering the tests would let a lower step win.
    if (x > 6000)
        return 16;
    if (x > 3000)
        return 12;
    if (x > 1000)
        return 8;
    if (x > 500)
        return 6;
    if (x > 200)
        return 4;
    return 2;
}

std::string MenuHelper::InColor(std::string_view code, std::string_view text)
{
    std::string out;
    // Tags and a six-digit code add 23 characters, so the text is built in one allocation.
    out.reserve(text.size() + 24);
    out += kColorOpen;
    out += code;
    out += kColorOpenEnd;
    out += text;
    out += kColorClose;
    return out;
}

std::string MenuHelper::ColorizeIndexed(int32_t index, std::string_view text, float)
{
    // The unnamed float parameter has no effect, and the colour's alpha is not written either: the
    // code has just red, green and blue. Index 1 gives 9FFF71.
    const std::span<const OrvanEngine::Color> palette = UiConstants::Palette();
    // An index outside the palette takes its first colour rather than reading past it.
    const OrvanEngine::Color c = index >= 0 && static_cast<size_t>(index) < palette.size() ? palette[static_cast<size_t>(index)] : palette[0];
    return InColor(Hex2(c.r) + Hex2(c.g) + Hex2(c.b), text);
}

std::string MenuHelper::Replace(std::string_view text, std::string_view placeholder, std::string_view replacement)
{
    return ReplaceAll(std::string(text), placeholder, replacement);
}

std::string MenuHelper::ReplaceInt(std::string_view text, std::string_view placeholder, int64_t value)
{
    // Writes the full digits, without the abbreviation FormatNumber would apply.
    std::string digits;
    AppendInt(digits, value);
    return Replace(text, placeholder, digits);
}

std::string MenuHelper::ReplaceColoredInt(std::string_view text, std::string_view placeholder, int64_t value)
{
    std::string digits;
    AppendInt(digits, value);
    return Replace(text, placeholder, Colorize(digits));
}

std::string MenuHelper::ReplaceColored(std::string_view text, std::string_view placeholder, std::string_view value)
{
    return Replace(text, placeholder, Colorize(value));
}

std::string MenuHelper::FormatDuration(int64_t seconds, bool compact)
{
    if (seconds < 0)
        seconds = 0;
    // Each unit is taken from the remainder of the next larger one, and left-over seconds are
    // dropped. 93600 seconds are 1 day, 2 hours and 0 minutes.
    const int64_t d = seconds / 86400;
    const int64_t h = (seconds % 86400) / 3600;
    const int64_t m = (seconds % 3600) / 60;
    std::string& out = Builder();
    if (!compact)
    {
        // The long form names all three units, even those that are 0.
        AppendUnit(out, d, kDaysKey, true);
        AppendUnit(out, h, kHoursKey, true);
        AppendUnit(out, m, kMinutesKey, false);
    }
    else if (d >= 1)
    {
        AppendUnit(out, d, kDaysKey, true);
        AppendUnit(out, h, kHoursKey, true);
    }
    else
    {
        // Below a day the hours appear only from 1 up, but the minutes are always written, so that
        // 59 seconds still give a text, with 0 minutes.
        if (h >= 1)
            AppendUnit(out, h, kHoursKey, true);
        AppendUnit(out, m, kMinutesKey, false);
    }
    return out;
}

std::string MenuHelper::FormatDurationWithSeconds(int64_t seconds, bool compact)
{
    if (seconds < 0)
        seconds = 0;
    // b means that days are shown: in the long form always, in the compact form from one day up.
    // The conditions below then choose the units. The long form has all four; compact has days and
    // hours from a day up, hours and any full minutes from an hour up, and otherwise minutes, if
    // any, and seconds.
    const bool b = seconds >= 86400 || !compact;
    const int64_t c = seconds % 86400;
    const int64_t r = c % 3600;
    std::string& out = Builder();
    if (b)
        AppendUnit(out, seconds / 86400, kDaysKey, true);
    if (b || c >= 3600)
        AppendUnit(out, c / 3600, kHoursKey, true);
    // Compact 3725 seconds (1 h 2 min 5 s) show hours and minutes; compact 3605 show the hour
    // alone, since r is 5; compact 125 show 2 minutes and 5 seconds.
    if ((b && !compact) || (!b && r >= 60))
        AppendUnit(out, r / 60, kMinutesKey, true);
    if (!(compact && (b || c >= 3600)))
        AppendUnit(out, r % 60, kSecondsKey, false);
    return out;
}

std::string MenuHelper::FormatDaysHours(int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    std::string& out = Builder();
    AppendUnit(out, seconds / 86400, kDaysKey, true);
    AppendUnit(out, (seconds % 86400) / 3600, kHoursKey, false);
    return out;
}

std::string MenuHelper::FormatHoursMinutes(int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    std::string& out = Builder();
    // Hours are not wrapped at a day: 90000 seconds give 25 hours and 0 minutes, where
    // FormatDaysHours gives 1 day and 1 hour.
    AppendUnit(out, seconds / 3600, kHoursKey, true);
    AppendUnit(out, (seconds % 3600) / 60, kMinutesKey, false);
    return out;
}

std::string MenuHelper::FormatClock(int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    std::string& out = Builder();
    // 3725 seconds give "02:05", as the full hour is discarded.
    AppendTwoDigits(out, (seconds % 3600) / 60);
    out += kClockSeparator;
    AppendTwoDigits(out, seconds % 60);
    return out;
}

std::string MenuHelper::FillEffectValues(std::string_view text, bool percentStyle, bool withUnit, bool colorize, float a, float b, float c, float d)
{
    // The search goes by kind of placeholder, not by position, and stops at the first kind found;
    // other kinds stay in the text as they are. The amount d is added to whichever of a, b or c is
    // used, before any scaling to a percentage.
    std::string_view found;
    std::string value;
    if (text.find(kPercentPlaceholder) != std::string_view::npos)
    {
        found = kPercentPlaceholder;
        // a and d are fractions: 0.15 and 0.05 give "20%" in percent style and "20.0%" otherwise.
        // The factor branch below ignores the style and writes no decimals.
        value = FormatFloat(percentStyle ? "{0:F0}" : "{0:F1}", (a + d) * 100.0f) + kPercent;
    }
    else if (text.find(kValuePlaceholder) != std::string_view::npos)
    {
        found = kValuePlaceholder;
        value = FormatFloat("{0:F1}", a + d);
    }
    else if (text.find(kDurationPlaceholder) != std::string_view::npos)
    {
        found = kDurationPlaceholder;
        value = FormatFloat("{0:F1}", b + d);
        if (withUnit)
            value += kSeparator + LocalizedText::Get(kSecondsKey);
    }
    else if (text.find(kFactorPlaceholder) != std::string_view::npos)
    {
        found = kFactorPlaceholder;
        value = FormatFloat("{0:F0}", (c + d) * 100.0f) + kPercent;
    }
    else
        return std::string(text);
    return Replace(text, found, colorize ? Colorize(value) : value);
}

void MenuHelper::SetActiveCount(std::span<const OrvanEngine::Ref<OrvanEngine::Component>> components, int32_t count)
{
    // Null entries are skipped but still take up an index. The comparison is signed, so a negative
    // count deactivates everything instead of turning into a huge unsigned number.
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i])
            components[i]->get_gameObject()->SetActive(static_cast<int64_t>(i) < count);
}

void MenuHelper::LayoutIconRow(std::span<const OrvanEngine::Ref<OrvanEngine::UI::Image>> icons, std::span<const OrvanEngine::Vector3> anchors, int32_t count,
                               bool greyed)
{
    // Five icons on at least five anchors; anything shorter lays nothing out.
    if (icons.size() < 5 || anchors.size() < 5)
        return;
    const OrvanEngine::Ref<OrvanEngine::Material> disabled = Ui::ServiceRegistry::get_DisabledMaterial();
    // Every icon is first put back on its own anchor with fresh tint and material, because the
    // icons are reused and may still hold an earlier count's layout. The count of 5 relies on this
    // and places nothing itself. The entries are used without a null check, so the first five must
    // be set.
    for (size_t i = 0; i < 5; ++i)
    {
        icons[i]->get_transform()->set_localPosition(anchors[i]);
        icons[i]->set_material(greyed ? disabled : nullptr);
        icons[i]->set_color(greyed ? UiConstants::DisabledIconColor : OrvanEngine::Color(1, 1, 1, 1));
    }
    // The spacing is read from the first two anchors alone, so the even counts look right only on
    // evenly spaced anchors. With anchors at x = 0, 10, 20, 30 and 40, a count of 2 lands at 15
    // and 25, and a count of 4 at 5, 15, 25 and 35.
    const OrvanEngine::Vector3 step = anchors[1] - anchors[0];
    const OrvanEngine::Vector3 half = step * 0.5f;
    const OrvanEngine::Vector3 centre = anchors[2];
    auto place = [&](size_t i, OrvanEngine::Vector3 at) { icons[i]->get_transform()->set_localPosition(at); };
    bool on[5] = {false, false, false, false, false};
    switch (count)
    {
    case 1:
        place(0, centre);
        on[0] = true;
        break;
    case 2:
        place(0, centre - half);
        place(1, centre + half);
        on[0] = on[1] = true;
        break;
    case 3:
        place(0, anchors[1]);
        place(1, anchors[2]);
        place(2, anchors[3]);
        on[0] = on[1] = on[2] = true;
        break;
    case 4:
        place(0, centre - (step + half));
        place(1, centre - half);
        place(2, centre + half);
        place(3, centre + (step + half));
        on[0] = on[1] = on[2] = on[3] = true;
        break;
    case 5:
        for (bool& b : on)
            b = true;
        break;
    default:
        break;
    }
    // Visibility is set through the image component, so the game objects stay active, unlike in
    // SetActiveCount. A count outside 1 to 5 leaves all flags false and hides the five icons.
    for (size_t i = 0; i < 5; ++i)
        icons[i]->set_enabled(on[i]);
}

void MenuHelper::ShowIconStates(std::span<const OrvanEngine::Ref<OrvanEngine::UI::Image>> icons, int32_t count, bool opaque)
{
    const OrvanEngine::Ref<OrvanEngine::Material> disabled = Ui::ServiceRegistry::get_DisabledMaterial();
    for (size_t i = 0; i < icons.size(); ++i)
    {
        OrvanEngine::UI::Image& icon = *icons[i];
        icon.set_enabled(true);
        // All icons stay visible here; the count only divides them into normal ones and greyed
        // ones. Clearing the material matters for an icon that was greyed by an earlier call.
        const bool active = static_cast<int64_t>(i) < count;
        icon.set_material(active ? nullptr : disabled);
        icon.set_color(active ? (opaque ? UiConstants::IconColorFull : UiConstants::IconColorFaded)
                              : (opaque ? UiConstants::DisabledIconColor : UiConstants::DisabledIconColorFaded));
    }
}

void MenuHelper::ShowComparisonArrow(const OrvanEngine::Ref<OrvanEngine::UI::Image>& image, bool showLower, float a, float b)
{
    Ui::ISpriteCache* sprites = Ui::ServiceRegistry::get_SpriteCache();
    // The arrow tells how a compares with b. Equal values, a NaN, or a lower a while showLower is
    // false yield no sprite, and the image is hidden.
    const char* sprite = a < b && showLower ? UiConstants::LowerArrowSprite : a > b ? UiConstants::HigherArrowSprite : nullptr;
    if (!sprite)
    {
        image->set_enabled(false);
        return;
    }
    image->set_enabled(true);
    // Without a sprite cache the image stays enabled but has its sprite cleared, so no arrow from
    // an earlier comparison remains.
    image->set_sprite(sprites ? sprites->GetLoadedSprite(UiConstants::ArrowSheet, sprite) : nullptr);
}
} // namespace Game

// ---- Kinds, effects, stats and records -------------------------------------------------

namespace Game
{
namespace MenuHelperTexts
{
std::string FormatWith(const char* format, double value) { return OrvanEngine::EngineString::Format(format, {value}); }

// The one placeholder of a description, as the pattern finds it; empty when none.
std::string FindEffectPlaceholder(const std::string& text)
{
    // Compiled once, as building a regex is costly. The match is the leftmost placeholder in the
    // text, whereas FillEffectValues goes by its fixed order of kinds; for a text with {D} ahead
    // of {P} the two choose differently.
    static const std::regex s_Pattern(MenuHelper::kEffectPattern);
    std::smatch match;
    if (!std::regex_search(text, match, s_Pattern) || match.size() < 2 || !match[1].matched)
        return {};
    return match[1].str();
}

// The name key of a tuning-table entry or a catalogue entry; none for 0, and for
// an id its table lacks (a warning).
std::string EntryName(int32_t id, bool tuningTable)
{
    // Id 0 means that no entry was set and returns quietly. A table that isn't loaded is treated
    // like a missing id and reaches the warning at the end.
    if (id == 0)
        return MenuHelper::kNone;
    if (tuningTable)
    {
        const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
        if (table && table->ContainsKey(static_cast<SkillKind>(id)))
            return LocalizedText::Get(table->Get(static_cast<SkillKind>(id)).Text1);
    }
    else
    {
        const std::shared_ptr<KindCatalog>& catalogue = BalanceConfig::Catalog();
        if (catalogue && catalogue->ContainsKey(static_cast<ContentKind>(id)))
            return LocalizedText::Get(catalogue->Get(static_cast<ContentKind>(id)).Info.Name);
    }
    LogWarning(std::string("Record summary: ") + (tuningTable ? "the tuning table" : "the kind catalogue") + " has no entry " + std::to_string(id) + "; shown as none");
    return MenuHelper::kNone;
}
} // namespace MenuHelperTexts

std::string MenuHelper::GetKindName(int32_t kind)
{
    switch (kind)
    {
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        return LocalizedText::Get(kKindNameKeyPrefix + std::to_string(kind));
    default:
        return LocalizedText::Get(kDefaultKindNameKey);
    }
}

bool MenuHelper::IsKindActive(int32_t kind, IModifierSource* character, int32_t selectedKind)
{
    // The selection is compared first, so the character is consulted only when nothing is selected
    // and kind is not 0. Another selected kind rules this one out whatever bonuses the character
    // has.
    if (selectedKind == kind)
        return true;
    if (selectedKind != 0 || !character)
        return false;
    return character->GetTotalBonus(kind) > 0;
}

std::string MenuHelper::FormatEffectDescription(int32_t effectId, bool colorize, float a, float b, float c, float d)
{
    const EffectDefinition* definition = ConfigTables::GetEffectDefinition(effectId);
    if (!definition)
    {
        LogWarning("Effect description: the effect " + std::to_string(effectId) + " has no definition");
        return {};
    }
    return FillEffectValues(LocalizedText::Get(definition->DescriptionKey), !definition->FlatValue, true, colorize, a, b, c, d);
}

std::string MenuHelper::FormatEffectDescription(const IdValuePair& entry, bool colorize)
{
    const EffectDefinition* definition = ConfigTables::GetEffectDefinition(entry.id);
    // A missing definition passes on zero factors and leaves the warning and the empty result to
    // the overload called here, so it is logged once.
    return FormatEffectDescription(entry.id, colorize, entry.value, definition ? definition->FactorB : 0.0f, definition ? definition->FactorC : 0.0f, 0.0f);
}

std::string MenuHelper::FormatEffectEntry(const IdValuePair& entry, bool colorize, float extra)
{
    const EffectDefinition* definition = ConfigTables::GetEffectDefinition(entry.id);
    if (!definition)
    {
        LogWarning("Effect description: the effect " + std::to_string(entry.id) + " has no definition");
        return {};
    }
    const std::string text = LocalizedText::Get(definition->DescriptionKey);
    const std::string placeholder = MenuHelperTexts::FindEffectPlaceholder(text);
    if (placeholder.empty())
        return text;
    // Only the placeholder is passed in, not the whole text, so the leftmost one is certain to be
    // filled. Colour is left off here and put round the finished value, unit included.
    std::string filled = FillEffectValues(placeholder, false, true, false, entry.value, definition->FactorB, definition->FactorC, extra);
    if (colorize)
        filled = Colorize(filled);
    return Replace(text, placeholder, filled);
}

std::string MenuHelper::FormatEffectProgression(int32_t count, const IdValuePair& entry)
{
    const EffectDefinition* definition = ConfigTables::GetEffectDefinition(entry.id);
    if (!definition)
    {
        LogWarning("Effect description: the effect " + std::to_string(entry.id) + " has no definition");
        return {};
    }
    const std::string text = LocalizedText::Get(definition->DescriptionKey);
    const std::string placeholder = MenuHelperTexts::FindEffectPlaceholder(text);
    if (placeholder.empty())
        return {};
    const float b = definition->FactorB, c = definition->FactorC;
    const std::string atLevel = FillEffectValues(placeholder, false, true, false, entry.value, b, c, EffectValues::GetValueForLevel(entry.id, count));
    if (count <= 1)
        return Replace(text, placeholder, Colorize(atLevel));
    // Built without the unit, since atLevel follows it and already carries one: a duration then
    // names its unit once, at the end.
    const std::string first = FillEffectValues(placeholder, false, false, false, entry.value, b, c, EffectValues::GetValueForLevel(entry.id, 1));
    return Replace(text, placeholder, Colorize(first) + kPlus + InColor(UiConstants::IncreaseColorCode, atLevel));
}

double CharacterStatFacts::GetEquipmentStatTotal() { return m_Character.GetEquipmentStatTotal(true); }

double CharacterStatFacts::GetModifiedStat(int32_t kind, double base) { return CharacterStatFormula::ApplyModifierOnly(m_Character, kind, base); }

int32_t CharacterStatFacts::GetSummary(double& first, double& second)
{
    // Both outputs are cleared so that a caller never reads stale amounts; with the count of 0,
    // stat kind 10 shows 0.
    first = second = 0;
    return 0;
}

float CharacterStatFacts::GetPrototypeFactor()
{
    CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes();
    const std::string& name = CharacterSeams::Tuning().NamedPrototype;
    // A missing registry, an unknown name and an empty reference all come out as a factor of 0,
    // which the description shows as 0.00.
    if (!prototypes || !prototypes->Has(name))
        return 0.0f;
    const CharacterPrototypeRef& prototype = prototypes->Get(name);
    return prototype ? m_Character.ScaleByModifier54(*prototype) : 0.0f;
}

StatTuning StatTuning::FromConfig()
{
    StatTuning t;
    const SkillsSection01& combat = TuningConfig::get_CombatSection();
    t.Kind1Factor = TuningConfig::get_CharacterSection().value1;
    t.CombatFactor = combat.value3;
    t.CombatWhole = combat.value4;
    t.Combat106Whole = combat.value6;
    t.Combat108Factor = combat.value10;
    t.Combat108Whole = combat.value11;
    t.Kind11Factor = TuningConfig::get_Section02().value2;
    t.Kind13Factor = TuningConfig::get_CameraSection().value5;
    t.Kind14Factor = TuningConfig::get_Section06().value7;
    return t;
}

std::string MenuHelper::FormatStatDescription(std::string_view text, IStatDescriptionFacts& character, int32_t kind, int32_t code, bool showIncrease, bool colorize)
{
    // The tuning is read afresh on each call, so a changed configuration shows in the next text.
    // The overload below takes the factors from its caller instead.
    return FormatStatDescription(text, character, kind, code, showIncrease, colorize, StatTuning::FromConfig());
}

std::string MenuHelper::FormatStatDescription(std::string_view text, IStatDescriptionFacts& character, int32_t kind, int32_t code, bool showIncrease, bool colorize,
                                              const StatTuning& tuning)
{
    double e = 0, f = 0, x = 0;
    int64_t w = 0;
    // e is the base amount and f what the modifiers add to it. With an equipment total of 200, a
    // factor of 0.5 and a modified value of 120, e is 100 and f is 20. Kinds that don't call this
    // keep f at 0 and so show a single figure.
    const auto scaled = [&](float factor) {
        e = character.GetEquipmentStatTotal() * factor;
        f = character.GetModifiedStat(kind, e) - e;
    };
    switch (kind)
    {
    case 1:
        scaled(tuning.Kind1Factor);
        break;
    case 2:
        // Code 108 has its own factor and whole number; code 106 has only its own whole number and
        // shares the general factor.
        scaled(code == 108 ? tuning.Combat108Factor : tuning.CombatFactor);
        w = code == 106 ? tuning.Combat106Whole : code == 108 ? tuning.Combat108Whole : tuning.CombatWhole;
        break;
    case 10:
    {
        double first = 0, second = 0;
        const int32_t count = character.GetSummary(first, second);
        // An empty summary has no mean: 0 rather than a division by zero.
        e = count != 0 ? (first + second) / count : 0.0;
        w = count;
        break;
    }
    case 11:
        scaled(tuning.Kind11Factor);
        break;
    case 13:
    {
        scaled(tuning.Kind13Factor);
        if (code == 118)
        {
            const double setting = ConfigTables::GetFloatSetting(118);
            // Converting a NaN or a value beyond int64_t's range is undefined, so such a setting
            // becomes 0. The limit 9.0e18 lies just under the type's maximum of about 9.22e18.
            // Fractions are cut off.
            w = std::isfinite(setting) && std::fabs(setting) < 9.0e18 ? static_cast<int64_t>(setting) : 0;
        }
        break;
    }
    case 14:
        scaled(tuning.Kind14Factor);
        x = character.GetPrototypeFactor();
        break;
    default:
        break;
    }
    std::string value;
    // An increase below 1 is left out. With e = 100 and f = 20, the increase form shows 100 and
    // +20 in separate colours, and the plain form shows the sum, 120.
    if (f >= 1 && showIncrease)
        value = colorize ? Colorize(FormatNumber(e)) + InColor(UiConstants::IncreaseColorCode, kPlus + FormatNumber(f)) : FormatNumber(e) + kPlus + FormatNumber(f);
    else
    {
        value = FormatNumber(f >= 1 ? e + f : e);
        if (colorize)
            value = Colorize(value);
    }
    std::string whole = std::to_string(w);
    std::string extra = MenuHelperTexts::FormatWith("{0:F2}", x);
    if (colorize)
    {
        whole = Colorize(whole);
        extra = Colorize(extra);
    }
    // All three placeholders are filled for every kind: a template that uses {W} or {X} with a
    // kind that doesn't set them shows 0 or 0.00.
    std::string out = Replace(text, kStatValuePlaceholder, value);
    out = Replace(out, kStatWholePlaceholder, whole);
    return Replace(out, kStatExtraPlaceholder, extra);
}

RecordSummary RecordSummary::From(const LevelRecord& record)
{
    // The slots are positional: FormatRecordSummary ties each index to a fixed line of the text,
    // so the order here must match it. The ids keep their default of 0 and are shown as "-".
    RecordSummary s;
    s.Amounts[0] = record.DefeatCount;
    s.Amounts[1] = record.DamageTotal;
    s.Amounts[2] = record.CurrencyKind1Gained;
    s.Amounts[3] = record.BestScore;
    s.Amounts[4] = record.BestFlaggedDamage;
    s.Counts[0] = record.HighestFloor;
    s.Counts[1] = record.CompletedCount;
    return s;
}

std::string MenuHelper::FormatRecordSummary(std::string_view key, const RecordSummary& record)
{
    // Entry n belongs to label n + 1, and the size must stay half of kRecordPlaceholders. All
    // entries are built up front, so a missing id is logged even if the text has no place for it.
    const std::string values[10] = {
        FormatNumber(record.Amounts[0]),
        std::to_string(record.Counts[0]),
        FormatNumber(record.Amounts[1]),
        MenuHelperTexts::EntryName(record.TuningIds[0], true),
        MenuHelperTexts::EntryName(record.CatalogueId, false),
        FormatNumber(record.Amounts[2]),
        MenuHelperTexts::EntryName(record.TuningIds[1], true),
        std::to_string(record.Counts[1]),
        FormatNumber(record.Amounts[3]),
        FormatNumber(record.Amounts[4]),
    };
    std::string text = LocalizedText::Get(key);
    for (int32_t i = 0; i < kRecordPlaceholders; ++i)
    {
        const std::string placeholder = "{" + std::to_string(i) + "}";
        // Even placeholders take labels and odd ones values: {0} is label 1, {1} is values[0],
        // {18} is label 10 and {19} is values[9]. The closing brace in the placeholder keeps {1}
        // from matching inside {10}.
        const std::string shown = i % 2 == 0 ? LocalizedText::Get(kRecordLabelKeyPrefix + std::to_string(i / 2 + 1)) : values[i / 2];
        text = Replace(text, placeholder, Colorize(shown));
    }
    return text;
}
} // namespace Game

/*
 * Supplies the interface's fixed colours, sizes and icon tables, and picks icons, effect codes and
 * reward ceremonies from them. Most tables are function-local statics built on the first call and
 * then kept, and some read content definitions or stat descriptors while being built, so that data
 * must be ready before the first use. RuntimeIcons is different: RefreshRuntimeIcons refills it
 * from the balance's catalogue and must run before GetDefinitionIcon can resolve the types that
 * look there. The seams at the end are slots for shared objects, and GetRewardFrame depends on one
 * of them being filled.
 */
#include "Game/Config/UiStyle.h"

#include <array>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/DebugHelpers.h"
#include "Game/Config/KindCatalog.h"
#include "Game/Config/LoadingTipKeys.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PresentationTables.h"
#include "Game/Config/PresentationSeams.h"
#include "Game/Config/StatDescriptors.h"

namespace Game
{
namespace
{
using OrvanEngine::Color;
using OrvanEngine::Vector2;
// Channels are given as 0 to 255 and divided down to 0 to 1, but alpha is already a fraction:
// Rgb(34, 36, 64, 0.2f) gives about 0.133, 0.141, 0.251 and 0.2.
Color Rgb(int r, int g, int b, float a = 1.0f) { return Color(r / 255.0f, g / 255.0f, b / 255.0f, a); }
SpriteRef Main(const std::string& sprite) { return SpriteRef(SpriteRef::kMainSheet, sprite); }
SpriteRef Second(const std::string& sprite) { return SpriteRef(SpriteRef::kSecondSheet, sprite); }
// The two cell tints.
constexpr const char* kTintX = "FFFFFF";
constexpr const char* kTintY = "FFE7A8";
// The test event's offer entries' sprites.
constexpr const char* kOfferSprite2 = "event_offer2";
constexpr const char* kOfferSprite3 = "event_offer3";
} // namespace

// Constants at this level are set up before main in the order they stand here. The order against
// other source files is not fixed, so start-up initialisers elsewhere must not read them.
const Color UiStyle::EvenRowColor = Rgb(34, 36, 64, 0.2f);
const Color UiStyle::OddRowColor = Rgb(53, 57, 98, 0.2f);
const Color UiStyle::White = Rgb(255, 255, 255);
const Color UiStyle::HalfWhite = Rgb(255, 255, 255, 0.5f);
const Color UiStyle::FaintWhite = Rgb(255, 255, 255, 0.3f);
const Color UiStyle::GoldColor = Rgb(255, 194, 26);
const Color UiStyle::VioletColor = Rgb(181, 59, 255);
const Color UiStyle::HighlightColor = Rgb(253, 237, 186);

const std::string& UiStyle::HighlightHex()
{
    // Converted on the first call, by when HighlightColor has to be initialised. 253, 237, 186
    // gives the digit pairs FD, ED, BA.
    static const std::string s_Hex = ColorText::ToHex(HighlightColor);
    return s_Hex;
}

const Vector2& UiStyle::ReferenceResolution()
{
    static const Vector2 s_Size(1242, 2208);
    return s_Size;
}
const Vector2& UiStyle::TallReferenceResolution()
{
    static const Vector2 s_Size(1242, 2553);
    return s_Size;
}
// 1242 / 2208 gives 0.5625, returned with the height 2208.
std::pair<float, float> UiStyle::GetReferenceAspect() { return {ReferenceResolution().x / ReferenceResolution().y, ReferenceResolution().y}; }
std::pair<float, float> UiStyle::GetTallReferenceAspect()
{
    // 1242 / 2553 gives about 0.486, a narrower shape than the standard one at the same width.
    return {TallReferenceResolution().x / TallReferenceResolution().y, TallReferenceResolution().y};
}

// Holds an entry for each kind from 1 to 30 and none for 0, so at(0) throws. If building raises,
// the static stays unset and the next call builds it again.
const std::map<int32_t, KindStyle>& UiStyle::KindStyles()
{
    static const std::map<int32_t, KindStyle> s_Styles = [] {
        std::map<int32_t, KindStyle> m;
        // Gives all listed kinds the same square size, icon and tint; kind 3 alone is shifted, by
        // 12 on the second axis. A kind listed twice would keep its last entry.
        auto set = [&m](std::initializer_list<int32_t> kinds, float size, const SpriteRef& icon, const char* tint) {
            for (int32_t kind : kinds)
                m[kind] = KindStyle{Vector2(0, kind == 3 ? 12.0f : 0.0f), Vector2(size, size), icon, ColorText::FromHex(tint, 1.0f)};
        };
        const SpriteRef kind2 = Main("kind_style2");
        // Two of the entries below depend on other tables: kind 14 takes the small icon of the
        // first stat descriptor, and kind 15 the display sprite of the definition "emote.1". Both
        // must exist when the styles are first asked for.
        const SpriteRef offer = Main(kOfferSprite3);
        set({1}, 260, Main("kind_style1"), kTintX);
        set({2}, 200, kind2, kTintX);
        set({3}, 260, Main("kind_style3"), kTintY);
        set({4}, 160, Second("kind_style4"), kTintX);
        set({5, 26}, 220, Main("kind_style5"), kTintY);
        set({6}, 200, Main("kind_style6"), kTintY);
        set({7}, 220, Second("kind_style7"), kTintY);
        set({8, 9, 11, 16}, 220, Main("kind_style8"), kTintY);
        set({10, 18, 22, 23, 24}, 190, Main("kind_style10"), kTintX);
        set({12}, 200, Main("kind_style12"), kTintY);
        set({13}, 200, Main("kind_style13"), kTintY);
        set({14}, 200, StatDescriptorTable::DescriptorsByKey().EntryAt(0).second->SmallIcon, kTintY);
        set({15}, 220, Deref(RewardBuilder::FindDefinition("emote.1")).Display.value(), kTintY);
        set({17}, 200, Second("kind_style17"), kTintY);
        set({19}, 200, kind2, kTintY);
        set({20, 27}, 200, offer, kTintY);
        set({21}, 260, offer, kTintY);
        set({25}, 190, Main("kind_style25"), kTintX);
        set({28}, 220, Main("kind_style28"), kTintX);
        set({29}, 260, Main("kind_style29"), kTintX);
        set({30}, 200, Main("kind_style30"), kTintX);
        return m;
    }();
    return s_Styles;
}

// Entry 0 is the palette's first colour, 1 to 3 are shared by the four palettes, and 4 is its last
// colour. Palettes 1 and 2 are equal; 3 and 4 differ in alpha alone. Palette(3).at(2) is 84, 155,
// 255 at alpha 0.75.
const std::map<int32_t, Color>& UiStyle::Palette(int32_t which)
{
    static const std::array<std::map<int32_t, Color>, 4> s_Palettes = [] {
        const Color common[3] = {Rgb(94, 197, 95), Rgb(84, 155, 255), Rgb(170, 100, 230)};
        auto make = [&](Color first, Color last, float alpha) {
            std::map<int32_t, Color> m;
            m[0] = first;
            for (int32_t i = 0; i < 3; ++i)
                m[i + 1] = common[i];
            m[4] = last;
            // Rgb left alpha at 1, so the palette's own value is written over the finished
            // entries, shared colours included.
            for (auto& entry : m)
                entry.second.a = alpha;
            return m;
        };
        return std::array<std::map<int32_t, Color>, 4>{make(Rgb(200, 200, 200), Rgb(255, 185, 0), 1), make(Rgb(200, 200, 200), Rgb(255, 185, 0), 1),
                                                       make(Rgb(195, 180, 142), Rgb(255, 171, 25), 0.75f),
                                                       make(Rgb(195, 180, 142), Rgb(255, 171, 25), 1)};
    }();
    // Checked before the subtraction below, where 0 would turn into a huge unsigned index.
    if (which < 1 || which > 4)
        ThrowArgumentOutOfRange("The palette is 1 to 4.");
    return s_Palettes[static_cast<size_t>(which - 1)];
}

// Keys 0, 3 and 5 are present but hold none, so at() succeeds for them and the caller must test
// the result. Key 6 keeps the display that "essence.4" had on the first call.
const std::map<int32_t, OptionalSprite>& UiStyle::RewardIcons()
{
    static const std::map<int32_t, OptionalSprite> s_Icons = {
        {0, std::nullopt}, {1, Main("reward_icon1")}, {2, Main("reward_icon2")},
        {3, std::nullopt}, {4, Main("reward_icon4")}, {5, std::nullopt},
        {6, RewardBuilder::FindDefinition("essence.4")->Display}};
    return s_Icons;
}

// Has the same keys as RewardIcons, but takes 1, 2 and 4 from the second sheet and also has an
// icon for 5. GetDefinitionIcon reads entries 1, 2 and 4.
const std::map<int32_t, OptionalSprite>& UiStyle::RewardIconsAlt()
{
    static const std::map<int32_t, OptionalSprite> s_Icons = {
        {0, std::nullopt}, {1, Second(kOfferSprite2)}, {2, Second("reward_alt2")},
        {3, std::nullopt}, {4, Second("reward_alt4")}, {5, Main("reward_alt5")},
        {6, RewardBuilder::FindDefinition("essence.4")->Display}};
    return s_Icons;
}

const std::map<int32_t, OptionalSprite>& UiStyle::LevelIcons()
{
    static const std::map<int32_t, OptionalSprite> s_Icons = {
        {0, std::nullopt}, {1, Main("level_icon1")}, {2, Main("level_icon2")}, {3, Main("level_icon3")}};
    return s_Icons;
}

const std::map<int32_t, SpriteRef>& UiStyle::TypeIconsA()
{
    static const std::map<int32_t, SpriteRef> s_Icons = [] {
        std::map<int32_t, SpriteRef> m;
        // The key is the position in the id list, so inserting or moving an id renumbers the
        // entries behind it.
        int32_t i = 0;
        // Just the sprite name is taken from the definition; the sheet becomes the main one
        // whatever sheet the display names. An id without a definition or display raises here.
        for (const char* id : {"chest.wood", "boost.1", "special.skin", "special.frame", "special.title"})
            m[i++] = Main(Deref(RewardBuilder::FindDefinition(id)).Display.value().Sprite());
        return m;
    }();
    return s_Icons;
}

// Entry 4 borrows the icon of kind 30, so the first call also builds KindStyles and needs
// everything that table needs, even if the caller wants another entry.
const std::map<int32_t, SpriteRef>& UiStyle::TypeIconsB()
{
    static const std::map<int32_t, SpriteRef> s_Icons = {
        {0, Main("type_chest")}, {1, Main("type_boost")}, {2, Main("type_skin")}, {3, Main("type_frame")}, {4, KindStyles().at(30).Icon}};
    return s_Icons;
}

const std::vector<OptionalSprite>& UiStyle::CounterIcons()
{
    // The position is the counter kind, so the none in the middle has to stay: without it the
    // energy and medal icons would move from 3 and 4 to 2 and 3.
    static const std::vector<OptionalSprite> icons = {SpriteRef("MainSheet", "potion"), SpriteRef("MainSheet", "key"), std::nullopt,
                                                      SpriteRef("MainSheet", "energy"), SpriteRef("MainSheet", "medal")};
    return icons;
}

const std::vector<SpriteRef>& UiStyle::PreviewSprites()
{
    static const std::vector<SpriteRef> marks = {SpriteRef("Items", "preview_mark")};
    return marks;
}

const SpriteRef& UiStyle::FrameIcon()
{
    // Follows the sprite name of kind 8's style, so changing that style changes this icon too.
    static const SpriteRef s_Icon = Main(KindStyles().at(8).Icon.Sprite());
    return s_Icon;
}

std::map<int32_t, OptionalSprite>& UiStyle::RuntimeIcons()
{
    static std::map<int32_t, OptionalSprite> s_Icons;
    return s_Icons;
}

// Clearing first drops kinds that left the catalogue. It also means that without a catalogue the
// map ends up empty, and lookups through GetDefinitionIcon then raise. References to old entries
// do not survive a refresh.
void UiStyle::RefreshRuntimeIcons()
{
    RuntimeIcons().clear();
    const std::shared_ptr<KindCatalog>& catalog = BalanceConfig::Catalog();
    if (!catalog)
        return;
    for (const auto& [kind, entry] : *catalog)
        RuntimeIcons()[static_cast<int32_t>(kind)] = entry.Info.Icon;
}

OptionalSprite UiStyle::GetDefinitionIcon(const std::string& definitionId)
{
    if (definitionId.empty())
        return std::nullopt;
    const ContentDefinition& d = Deref(RewardBuilder::FindDefinition(definitionId));
    // A kind missing from the map raises, while a kind that is present without an icon returns
    // none, so a skipped refresh does not pass for a missing icon.
    auto runtime = [](int32_t key) -> OptionalSprite {
        auto it = RuntimeIcons().find(key);
        if (it == RuntimeIcons().end())
            ThrowKeyNotFound("The given key '" + ToText(key) + "' was not present in the dictionary.");
        return it->second;
    };
    // Types 9 and 18 share one icon. Types 15 and 17 use the definition's Param as the kind, so
    // Param 3 gives the runtime icon of kind 3, while type 16 looks up kind 16 whatever its Param
    // is.
    switch (d.Type)
    {
    case 0: return RewardIconsAlt().at(1);
    case 5: return RewardIconsAlt().at(4);
    case 11: return RewardIconsAlt().at(2);
    case 8: return TypeIconsB().at(0);
    case 9:
    case 18: return TypeIconsB().at(1);
    case 12: return TypeIconsB().at(2);
    case 13: return TypeIconsB().at(3);
    case 19: return TypeIconsB().at(4);
    case 15:
    case 17: return runtime(d.Param);
    case 16: return runtime(16);
    default: LogError("Interface style: no icon for definitions of type " + ToText(d.Type)); return std::nullopt;
    }
}

// The sources are tried in order and the first usable one wins. A timed effect that is unknown or
// has code 0 does not end the search: the perk is tried next, then the kind visual.
int32_t UiStyle::GetEffectCode(const EffectRecord& record)
{
    if (record.TimedEffectKind != 0)
    {
        auto it = TimedEffectTable::Effects().find(static_cast<Game::TimedEffectKind>(record.TimedEffectKind));
        if (it != TimedEffectTable::Effects().end() && it->second.Code != 0)
            return it->second.Code;
    }
    // Membership is tested before Get, so a perk type without a definition falls through, as does
    // one whose category is None.
    if (record.PerkType != 0 && PerkCatalog::Definitions().ContainsKey(static_cast<Game::PerkType>(record.PerkType)))
    {
        const PerkCategory category = PerkCatalog::Definitions().Get(static_cast<Game::PerkType>(record.PerkType)).Category;
        if (category != PerkCategory::None)
            return static_cast<int32_t>(category);
    }
    if (record.KindVisual == 25)
        return static_cast<int32_t>(PerkCatalog::GetFirstCategory().get_Category().get_Value());
    return 0;
}
} // namespace Game

namespace Game
{
const FloatRange UiStyle::RangeA(1.0f, 3.0f);
const FloatRange UiStyle::RangeB(7.0f, 10.0f);
const std::string UiStyle::TextA = "ui.style.text.a";
const std::string UiStyle::TextB = "ui.style.text.b";

const std::vector<std::string>& UiStyle::TipKeys()
{
    static const std::vector<std::string> s_Keys = LoadingTipKeys();
    return s_Keys;
}

const std::map<int32_t, std::string>& UiStyle::KeysByIndex()
{
    // Holds index 17 alone; at() with another index throws.
    static const std::map<int32_t, std::string> s_Keys = {{17, "ui.style.key.17"}};
    return s_Keys;
}

const SpriteRef& UiStyle::SecondFrameIcon()
{
    static const SpriteRef s_Icon = Second("frame_icon2");
    return s_Icon;
}

// The four cyans are equal today but independent: changing one leaves the others as they are.
const Color UiStyle::CyanColor1 = Rgb(88, 234, 255);
const Color UiStyle::CyanColor2 = Rgb(88, 234, 255);
const Color UiStyle::CyanColor3 = Rgb(88, 234, 255);
const Color UiStyle::CyanColor4 = Rgb(88, 234, 255);
const Color UiStyle::HighlightColorA = Rgb(253, 237, 186);
const Color UiStyle::GreenColorA = Rgb(159, 255, 113);
const Color UiStyle::HighlightColorB = Rgb(253, 237, 186);
const Color UiStyle::GreenColorB = Rgb(159, 255, 113);
const Color UiStyle::YellowColor = Rgb(255, 233, 129);
// These strings are built from repeated numbers, not from the colour constants above, so a changed
// colour must be changed here as well. 159, 255, 113 gives 9F, FF, 71, and 255, 233, 129 gives FF,
// E9, 81.
const std::string UiStyle::HighlightHexA = ColorText::ToHex(Rgb(253, 237, 186));
const std::string UiStyle::GreenHexA = ColorText::ToHex(Rgb(159, 255, 113));
const std::string UiStyle::HighlightHexB = ColorText::ToHex(Rgb(253, 237, 186));
const std::string UiStyle::GreenHexB = ColorText::ToHex(Rgb(159, 255, 113));
const std::string UiStyle::YellowHex = ColorText::ToHex(Rgb(255, 233, 129));
const Color UiStyle::GreyColorA = Rgb(200, 200, 200, 0.902f);
const Color UiStyle::GreyColorB = Rgb(200, 200, 200, 0.5f);
// Green is 234 here and 233 in YellowColor, so the two are not interchangeable in exact
// comparisons.
const Color UiStyle::YellowColor2 = Rgb(255, 234, 129);
const Color UiStyle::YellowColor3 = Rgb(255, 234, 129, 0.345f);
const Color UiStyle::White2 = Rgb(255, 255, 255);
const Color UiStyle::CreamColor = Rgb(255, 241, 219);
const Color UiStyle::White3 = Rgb(255, 255, 255);
const OrvanEngine::Vector3 UiStyle::Offsets[3] = {OrvanEngine::Vector3(0, -49, 0), OrvanEngine::Vector3(0, -40, 0), OrvanEngine::Vector3(20, -40, 0)};

// Lists count from 1 in the argument and in the text, entries from 0: NamesByIndex(2).at(3) is
// read from s_Names[1] and is "ui.style.names2.3".
const std::map<int32_t, std::string>& UiStyle::NamesByIndex(int32_t which)
{
    static const std::array<std::map<int32_t, std::string>, 4> s_Names = [] {
        std::array<std::map<int32_t, std::string>, 4> all;
        for (int32_t list = 0; list < 4; ++list)
            for (int32_t i = 0; i < 5; ++i)
                all[static_cast<size_t>(list)][i] = "ui.style.names" + ToText(list + 1) + "." + ToText(i);
        return all;
    }();
    if (which < 1 || which > 4)
        ThrowArgumentOutOfRange("The name list is 1 to 4.");
    return s_Names[static_cast<size_t>(which - 1)];
}

const Color UiStyle::FurtherColorA = Rgb(137, 137, 137);
const Color UiStyle::FurtherColorB = Rgb(126, 114, 110);
const Color UiStyle::FurtherColorC = Rgb(255, 255, 255);
const Color UiStyle::FurtherColorD = Rgb(184, 176, 170);
const OrvanEngine::Vector3 UiStyle::FurtherOffsetA(0, 2.25f, 0);
const OrvanEngine::Vector3 UiStyle::FurtherOffsetB(0, 2.6f, 0);
const Color UiStyle::FurtherColorE = Rgb(130, 154, 189);
const Color UiStyle::FurtherColorF = Rgb(233, 227, 156);

// The order of the checks decides when several match: a type 28 reward from the special source
// gets preset 23, not 26, and the frame kind counts only if nothing before it matched.
const CeremonyPreset& UiStyle::GetRewardFrame(const Reward& reward)
{
    // The slot must have been filled before the first reward is shown; an empty one raises here.
    IRewardFrameFacts& facts = Deref(PresentationSeams::RewardFrames().get());
    const int32_t type = facts.GetType(reward);
    if (type == 14)
        return CeremonyPresets::Get(24);
    if (facts.GetSourceId(reward) == RewardBuilder::SpecialId)
        return CeremonyPresets::Get(23);
    if (type == 28)
        return CeremonyPresets::Get(26);
    if (facts.GetFrameKind(reward) == 6)
        return CeremonyPresets::Get(27);
    return CeremonyPresets::Preset13();
}
} // namespace Game

namespace Game
{
// The slot starts empty and is returned by reference, so it is filled by assigning to the result.
// It is allocated once and never deleted, which keeps it usable by destructors that run at exit;
// the object in it is released only when the slot is reset or reassigned.
std::shared_ptr<ILoadedSprites>& PresentationSeams::Sprites()
{
    static auto* s_Sprites = new std::shared_ptr<ILoadedSprites>();
    return *s_Sprites;
}
std::shared_ptr<IRewardAmountTexts>& PresentationSeams::AmountTexts()
{
    static auto* s_Texts = new std::shared_ptr<IRewardAmountTexts>();
    return *s_Texts;
}
// Filled and kept in the same way as Sprites. GetRewardFrame asks the object in it for the type,
// source and frame kind of a reward.
std::shared_ptr<IRewardFrameFacts>& PresentationSeams::RewardFrames()
{
    static auto* s_Frames = new std::shared_ptr<IRewardFrameFacts>();
    return *s_Frames;
}
} // namespace Game

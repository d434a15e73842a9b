/*
 * Builds the fixed style of each badge kind and runs a single badge of the HUD. Init dresses a
 * badge in a kind's style and forgets its earlier state, Set then updates count, icon and actions
 * as often as needed, and OnClick runs those actions. The badge remembers what it last showed, so
 * repeated calls with the same values can skip work. A reused badge needs Init before Set and
 * SetVisible.
 */
#include "Game/Rewards/HudBadge.h"

#include <utility>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Config/SpriteRef.h"
#include "Game/Utilities/RectTransformUtil.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
std::map<int32_t, BadgeContent> MakeBadgeContents()
{
    struct SizeRow
    {
        float size;
        std::initializer_list<int32_t> kinds;
    };
    // Each kind has to stand in one of these rows and in the icon list: without a row it gets no
    // style and Get throws, and without an icon at() throws. Kind 4 comes out 160 wide, with the
    // icon "locked" from the second sheet and colour A.
    const SizeRow sizes[] = {
        {260, {1, 3, 21, 29}},
        {220, {5, 7, 8, 9, 11, 15, 16, 26, 28}},
        {200, {2, 6, 12, 13, 14, 17, 19, 20, 27, 30}},
        {190, {10, 18, 22, 23, 24, 25}},
        {160, {4}},
    };
    // The icon each kind shows until a claim names its own; kinds 4, 7, 15 and 17 draw from the second sheet.
    const std::map<int32_t, const char*> icons = {
        {1, "chest"},     {2, "chest"},     {3, "gem"},   {4, "locked"},    {5, "level"},    {6, "value1"}, {7, "special"}, {8, "effect"},
        {9, "item"},      {10, "value0"},   {11, "cell"}, {12, "level2"},   {13, "level3"},  {14, "item"}, {15, "base"},    {16, "runestone"},
        {17, "counter"},  {18, "value4"},   {19, "gem"},  {20, "level2"},   {21, "level3"},  {22, "key"},  {23, "soul"},    {24, "coin"},
        {25, "value3"},   {26, "cell"},     {27, "item"}, {28, "chest"},    {29, "chest"},   {30, "level"},
    };
    const OrvanEngine::Color a = ColorText::FromHex(BadgeContents::kColourA, 1.0f);
    const OrvanEngine::Color b = ColorText::FromHex(BadgeContents::kColourB, 1.0f);
    std::map<int32_t, BadgeContent> table;
    for (const SizeRow& row : sizes)
        for (int32_t kind : row.kinds)
        {
            BadgeContent c;
            c.Position = OrvanEngine::Vector2(0, kind == 3 ? 12.0f : 0.0f);
            c.Size = OrvanEngine::Vector2(row.size, row.size);
            const bool second = kind == 4 || kind == 7 || kind == 15 || kind == 17;
            c.IconSprite = {second ? BadgeContents::kSecondSheet : BadgeContents::kFirstSheet, icons.at(kind)};
            switch (kind)
            {
            case 1: case 2: case 4: case 10: case 18: case 22: case 23: case 24: case 25: case 28: case 29: case 30: c.Color = a; break;
            default: c.Color = b; break;
            }
            table.emplace(kind, c);
        }
    return table;
}

// Only a change: an activation walks the object's hierarchy.
void HudBadgeActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& go, bool active)
{
    if (go && go->get_activeSelf() != active)
        go->SetActive(active);
}
} // namespace

std::shared_ptr<Ui::CellPool>& HudBadgePool::Current()
{
    static auto* pool = new std::shared_ptr<Ui::CellPool>();
    return *pool;
}

const std::map<int32_t, BadgeContent>& BadgeContents::Table()
{
    // Made on the first call and never freed, so the references Get hands out stay valid.
    static const auto* table = new std::map<int32_t, BadgeContent>(MakeBadgeContents());
    return *table;
}

const BadgeContent& BadgeContents::Get(int32_t kind)
{
    const auto it = Table().find(kind);
    if (it == Table().end())
        ThrowKeyNotFound("The badge kind " + std::to_string(kind) + " has no style.");
    return it->second;
}

void HudBadge::Awake()
{
    m_Rect = get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
    if (TapButton)
        TapButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &HudBadge::OnClick));
}

void HudBadge::Init(int32_t kind, const BadgeContent& content)
{
    m_Content = content;
    m_Kind = kind;
    m_Place = -1;
    // With -1 for "not known", the Set call at the end and the next SetVisible apply their values
    // even if a reused badge already held the same ones. The reset therefore has to come before
    // Set.
    m_Count = -1;
    m_Shown = m_Bubbled = -1;
    if (Frame)
    {
        Frame->set_anchoredPosition(content.Position);
        RectTransformUtil::SetSize(Frame, content.Size.x, content.Size.y);
    }
    const bool effects = DeviceTier::Get() > 1;
    if (Sparkle)
    {
        Sparkle->set_startColor(content.Color);
        Sparkle->get_gameObject()->SetActive(effects);
    }
    HudBadgeActive(Glow, effects);
    // The null actions drop those of the badge's last use; the count of 1 writes the label and
    // hides the bubble.
    Set(nullptr, nullptr, 1, &content.IconSprite);
}

void HudBadge::Set(Action tap, Action poll, int32_t count, const RewardSpriteRef* icon)
{
    m_Tap = std::move(tap);
    m_Poll = std::move(poll);
    // Going from 3 to 5 rewrites the label but leaves the bubble alone; going from 2 to 1 changes
    // both.
    const bool changed = count != m_Count;
    m_Count = count;
    if (m_Bubbled != (count > 1 ? 1 : 0))
    {
        m_Bubbled = count > 1 ? 1 : 0;
        HudBadgeActive(CountBubble, count > 1);
    }
    if (CountLabel && changed)
        CountLabel->set_text(OrvanEngine::String::New(std::to_string(count)));
    if (!icon)
        return;
    m_IconRef = *icon;
    if (Icon)
    {
        // A sheet not yet loaded is loaded here. Without a cache the image is left with no sprite,
        // though m_IconRef still names the icon.
        Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
        if (cache && !icon->sheet.empty() && !cache->IsSheetLoaded(icon->sheet))
            cache->LoadSheet(icon->sheet);
        Icon->set_sprite(cache ? cache->GetLoadedSprite(icon->sheet, icon->sprite) : nullptr);
    }
}

void HudBadge::OnClick()
{
    // Copied: the tap may release this badge and the next Init replaces them.
    const Action tap = m_Tap, poll = m_Poll;
    // The tap goes first, so the poll sees what the claim changed; the poll also runs when there
    // is no tap.
    if (tap)
        tap();
    if (poll)
        poll();
}

// Asks the object itself, not m_Shown; a badge without a visual root counts as visible.
bool HudBadge::get_IsVisible() const { return VisualRoot ? VisualRoot->get_activeSelf() : true; }

void HudBadge::SetVisible(bool visible)
{
    // Compared with the last request, not the object: if VisualRoot is switched elsewhere,
    // repeating the same request does not put it back.
    if (m_Shown == (visible ? 1 : 0))
        return;
    m_Shown = visible ? 1 : 0;
    HudBadgeActive(VisualRoot, visible);
}
} // namespace Game

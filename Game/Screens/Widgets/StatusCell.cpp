/*
 * Turns a state number into a row of a fixed look table and applies that row to the button,
 * background and frame. The two layout methods switch the icon and text groups, fill in the label
 * and end by applying the state. Sprites come by name from one shared sheet, and greying is done
 * by swapping the material. Parts that are not set are skipped.
 */
#include "Game/Screens/Widgets/StatusCell.h"

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
using S = StatusCellSprites;

// Rows 1 to 11: interactable, background, its grey, frame, frame colour, its grey.
const StatusCellLook kLooks[] = {
    {true, S::kGreen, false, S::kFrameA, {98, 154, 19}, false},
    {false, S::kGrey, true, S::kFrameA, {93, 103, 113}, true},
    {true, S::kOrange, false, S::kFrameB, {255, 160, 8}, false},
    {false, S::kGrey, true, S::kFrameB, {93, 103, 113}, true},
    // Greyed behind, but the frame keeps the plain material.
    {false, S::kGrey, true, S::kFrameD, {93, 103, 113}, false},
    {true, S::kGreen, false, S::kFrameC, {98, 154, 19}, false},
    {false, S::kGrey, true, S::kFrameC, {93, 103, 113}, true},
    // Pressable on grey, with the blue frame (the friends list).
    {true, S::kGrey, false, S::kFrameB, {73, 90, 133}, false},
    {true, S::kOrange, false, S::kFrameB, {255, 160, 8}, false},
    {true, S::kGreen, false, S::kFrameB, {98, 154, 19}, false},
    {false, S::kGrey, true, S::kFrameB, {93, 103, 113}, true},
};

OrvanEngine::Ref<OrvanEngine::Sprite> StatusSprite(const char* name)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    // The lookup below reads loaded sheets only, so the first cell that needs a sprite loads the
    // sheet. Without a cache the sprite is null.
    if (cache && !cache->IsSheetLoaded(S::kSheet))
        cache->LoadSheet(S::kSheet);
    return cache ? cache->GetLoadedSprite(S::kSheet, name) : nullptr;
}

OrvanEngine::Ref<OrvanEngine::Material> StatusMaterial(bool greyed)
{
    // The empty reference is assigned too, so a cell going from state 2 back to 1 loses its greyed
    // material.
    return greyed ? Ui::ServiceRegistry::get_DisabledMaterial() : OrvanEngine::Ref<OrvanEngine::Material>();
}
} // namespace

const StatusCellLook* StatusCell::LookOf(int32_t state)
{
    if (state < kFirstState || state > kLastState)
        return nullptr;
    // State 9 reads index 8, the orange background with frame B. The table needs exactly one row
    // for each state from kFirstState to kLastState, in order.
    return &kLooks[state - kFirstState];
}

void StatusCell::Awake() { m_Rect = get_gameObject()->GetComponent<OrvanEngine::RectTransform>(); }

void StatusCell::SetState(int32_t state)
{
    // Stored before the range check: after SetState(12) get_State gives 12 while the parts keep
    // their former look.
    m_State = state;
    const StatusCellLook* look = LookOf(state);
    if (!look)
        return;
    if (Button)
        Button->set_interactable(look->Interactable);
    if (Background)
    {
        Background->set_sprite(StatusSprite(look->Background));
        Background->set_material(StatusMaterial(look->BackgroundGreyed));
    }
    if (Frame)
    {
        Frame->set_sprite(StatusSprite(look->Frame));
        // Bytes become fractions: state 3's 255, 160, 8 gives about 1.0, 0.63, 0.03, fully opaque.
        Frame->set_color(OrvanEngine::Color(look->FrameColour[0] / 255.0f, look->FrameColour[1] / 255.0f, look->FrameColour[2] / 255.0f, 1.0f));
        Frame->set_material(StatusMaterial(look->FrameGreyed));
    }
}

void StatusCell::ShowIconLayout(int32_t state, const std::string& label, const OrvanEngine::Ref<OrvanEngine::Sprite>& icon)
{
    if (IconGroup)
        IconGroup->SetActive(true);
    if (TextGroup)
        TextGroup->SetActive(false);
    if (IconLabel)
    {
        IconLabel->set_text(OrvanEngine::String::New(label));
        IconLabel->get_rectTransform()->set_anchoredPosition3D(OrvanEngine::Vector3(kIconLabelX, kIconLabelY, 0));
    }
    if (Icon)
    {
        // Brings the icon back after SetPartsEnabled(false); the other parts stay disabled until
        // that method is called with true.
        Icon->set_enabled(true);
        Icon->set_sprite(icon);
    }
    SetState(state);
}

void StatusCell::ShowTextLayout(int32_t state, const std::string& label)
{
    if (IconGroup)
        IconGroup->SetActive(false);
    if (TextGroup)
        TextGroup->SetActive(true);
    if (TextLabel)
        TextLabel->set_text(OrvanEngine::String::New(label));
    SetState(state);
}

// Switches the components themselves, not the groups' active flags or the button's interactable
// flag, so the chosen layout and state are still there when the parts are enabled again. Both
// labels are switched, whichever layout is showing.
void StatusCell::SetPartsEnabled(bool enabled)
{
    if (Button)
        Button->set_enabled(enabled);
    if (Background)
        Background->set_enabled(enabled);
    if (Frame)
        Frame->set_enabled(enabled);
    if (IconLabel)
        IconLabel->set_enabled(enabled);
    if (TextLabel)
        TextLabel->set_enabled(enabled);
    if (Icon)
        Icon->set_enabled(enabled);
}
} // namespace Game

#pragma once
// Content 57, the game's own rating question (in window 35): a title, a message,
// the rating icon and three answers. "Rate" opens the store page, then records
// rate; "never" records never; its icon is one of several, picked by weight; "later", the back key and the window's close
// control record later. Each answer is saved with the record and closes the
// window; while the menus move nothing is recorded.
#include <cstdint>

#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Widgets/GraphicPulse.h"
#include "Game/Screens/Widgets/WeightedPicker.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class RatingMenu : public MenuBase
{
public:
    static constexpr int32_t kContentId = 57;
    static constexpr const char* kTitleKey = "ratingPrompt.title";
    static constexpr const char* kMessageKey = "ratingPrompt.message";

    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> MessageLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> RateButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> LaterButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> NeverButton;
    // The icon shows one of the picker's sprites, drawn afresh at every opening.
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<WeightedPicker> IconPicker;
    // A glow over the icon pulses once at every opening: 0.4 s after 0.2 s.
    OrvanEngine::Ref<GraphicPulse> IconGlow;

    int32_t MenuId() const override { return kContentId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>) override;
    // The frame's header stays empty: the content shows its own title.
    void OnRefresh() override;
    bool OnClosePressed() override { return Later(); }
    bool OnBackPressed() override { return Later(); }

    // Each: false while the menu manager is busy (nothing recorded), else recorded and closed.
    bool Later();
    bool Never();
    bool Rate();
    void OnLaterClicked() { Later(); }
    void OnNeverClicked() { Never(); }
    void OnRateClicked() { Rate(); }

private:
    bool Answer(int32_t result);
    void ShowPickedIcon();
    void PlayGlow();
};
} // namespace Game

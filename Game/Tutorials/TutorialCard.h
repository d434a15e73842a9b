#pragma once
// A lesson's card: a panel with a text that stays on screen until its close button is tapped, which
// takes the whole card away (the lesson showing it waits for that); a card that is a teaser view
// fades out first. A tap on the panel beside the button shakes the panel.
#include "ScriptApi/MonoBehaviour.h"
#include "Game/Tutorials/PresentationBehaviours.h"
#include "Game/Tutorials/TransformShake.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
class TutorialCard : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kShakeIntensity = 16.0f; // screen points
    static constexpr float kShakeDecay = 0.4f;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseButton;
    // Where the close control is an action button, it is set up with the close instead.
    OrvanEngine::Ref<ActionButton> CloseAction;
    OrvanEngine::Ref<OrvanEngine::UI::Button> PanelButton;
    OrvanEngine::Ref<TransformShake> PanelShake;

    void Awake();
    void OnCloseClicked();
    void OnPanelClicked();

private:
    bool m_Closing = false;
};

void RegisterTutorialCardClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

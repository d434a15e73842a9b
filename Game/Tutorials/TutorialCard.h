#pragma once
// A lesson's card: a panel with a text that stays on screen until its close button is tapped, which
// takes the whole card away (the lesson showing it waits for that).
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
class TutorialCard : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseButton;

    void Awake();
    void OnCloseClicked();
};

void RegisterTutorialCardClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

#include "Game/Tutorials/TutorialCard.h"

#include <string>

#include "Game/Base/GameLog.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Time.h"

namespace Game
{
void TutorialCard::Awake()
{
    if (CloseButton)
        CloseButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &TutorialCard::OnCloseClicked));
    if (PanelButton)
        PanelButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &TutorialCard::OnPanelClicked));
}

void TutorialCard::OnPanelClicked()
{
    if (!PanelShake || PanelShake->get_IsShaking())
        return;
    Log("Tutorial: the card shakes at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    PanelShake->Shake(kShakeIntensity, kShakeDecay);
}

void TutorialCard::OnCloseClicked()
{
    Log("Tutorial: the card closes at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    OrvanEngine::Object::Destroy(get_gameObject());
}

void RegisterTutorialCardClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<TutorialCard>("Game", "TutorialCard")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("CloseButton", &TutorialCard::CloseButton)
        .Field("PanelButton", &TutorialCard::PanelButton)
        .Field("PanelShake", &TutorialCard::PanelShake)
        .Method("Awake", &TutorialCard::Awake)
        .Method("OnCloseClicked", &TutorialCard::OnCloseClicked)
        .Method("OnPanelClicked", &TutorialCard::OnPanelClicked);
}
} // namespace Game

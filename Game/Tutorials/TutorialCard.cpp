/*
 * Wires a card's buttons and takes the card away when it is closed. Awake connects the close
 * control, preferring an action button over a plain one, and the panel button. Closing either
 * destroys the object at once or runs a fade first, and one flag keeps repeated taps from starting
 * that again.
 */
#include "Game/Tutorials/TutorialCard.h"

#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Widgets/LocalizedLabel.h"
#include "Game/Tutorials/ScreenSupport.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Time.h"

namespace Game
{
void TutorialCard::Awake()
{
    if (CloseAction)
    {
        const OrvanEngine::Ref<TutorialCard> self = OrvanEngine::RefTo(this);
        // The label's own key: its localiser may not have run yet.
        const OrvanEngine::Ref<OrvanEngine::UI::Text>& label = CloseAction->Label;
        const OrvanEngine::Ref<LocalizedLabel> localized = label ? label->get_gameObject()->GetComponent<LocalizedLabel>() : OrvanEngine::Ref<LocalizedLabel>();
        std::string text = label && label->get_text() ? label->get_text()->ToUTF8() : std::string();
        // The key's text wins over what the label shows now. Without a localiser or key the
        // label's current text is used, and without a label the text is empty.
        if (localized && localized->Key)
            text = LocalizedText::Get(localized->Key->ToUTF8());
        CloseAction->Setup(nullptr, text, false, [self] { self->OnCloseClicked(); });
        Log("Tutorial: the card's close is an action button reading \"" + text + "\"");
    }
    else if (CloseButton)
        CloseButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &TutorialCard::OnCloseClicked));
    if (PanelButton)
        PanelButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &TutorialCard::OnPanelClicked));
}

void TutorialCard::OnPanelClicked()
{
    // Shake would ignore a second start by itself; asking first also keeps the log from reporting
    // a shake that did not begin.
    if (!PanelShake || PanelShake->get_IsShaking())
        return;
    Log("Tutorial: the card shakes at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    PanelShake->Shake(kShakeIntensity, kShakeDecay);
}

void TutorialCard::OnCloseClicked()
{
    if (m_Closing)
        return;
    // Set before the fade, because the card still exists while it fades and another tap would
    // start a second fade.
    m_Closing = true;
    Log("Tutorial: the card closes at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    const OrvanEngine::Ref<TeaserView> teaser = GetComponent<TeaserView>();
    // The fade runs as a coroutine on this object, so an inactive card is destroyed directly, as
    // is one with no teaser view.
    if (!teaser || !get_gameObject()->get_activeInHierarchy())
    {
        OrvanEngine::Object::Destroy(get_gameObject());
        return;
    }
    // The view is passed as a parameter because parameters are copied into the coroutine's frame,
    // while captures would die with the temporary lambda.
    StartCoroutine([](OrvanEngine::Ref<TeaserView> view) -> OrvanEngine::Enumerator {
        GAME_RUN_TO_END(view->FadeRoutine());
        Log("Tutorial: the teaser card faded out at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
        OrvanEngine::Object::Destroy(view->get_gameObject());
    }(teaser));
}

void RegisterTutorialCardClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<TutorialCard>("Game", "TutorialCard")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("CloseButton", &TutorialCard::CloseButton)
        .Field("CloseAction", &TutorialCard::CloseAction)
        .Field("PanelButton", &TutorialCard::PanelButton)
        .Field("PanelShake", &TutorialCard::PanelShake)
        .Method("Awake", &TutorialCard::Awake)
        .Method("OnCloseClicked", &TutorialCard::OnCloseClicked)
        .Method("OnPanelClicked", &TutorialCard::OnPanelClicked);
}
} // namespace Game

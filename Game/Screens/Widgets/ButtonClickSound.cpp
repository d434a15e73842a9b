/*
 * While enabled, the component listens to its object's button and plays one sound for each click.
 * Awake has to find the button before OnEnable can attach to it, and m_Listening records where the
 * listener went.
 */
#include "Game/Screens/Widgets/ButtonClickSound.h"

#include "Game/Screens/Widgets/ScreenSounds.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game
{
void ButtonClickSound::Awake() { m_Button = get_gameObject()->GetComponent<OrvanEngine::UI::Button>(); }

void ButtonClickSound::OnEnable()
{
    // Enabled again without a disable between, it still listens once.
    OnDisable();
    if (!m_Button)
        return;
    m_Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ButtonClickSound::PlayClick));
    m_Listening = m_Button;
}

// Detaches from the recorded button, even if set_Button has replaced m_Button since. Clearing the
// record makes a repeated call harmless, which OnEnable relies on.
void ButtonClickSound::OnDisable()
{
    if (m_Listening)
        m_Listening->get_onClick()->RemoveListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ButtonClickSound::PlayClick));
    m_Listening = nullptr;
}

// The id is read at each click, so a change of Alternate counts from the next one.
void ButtonClickSound::PlayClick() { ScreenSounds::PlayById(get_SoundId()); }

void RegisterButtonClickSoundClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<ButtonClickSound>("Game", "ButtonClickSound")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Alternate", &ButtonClickSound::Alternate)
        .Method("Awake", &ButtonClickSound::Awake)
        .Method("OnEnable", &ButtonClickSound::OnEnable)
        .Method("OnDisable", &ButtonClickSound::OnDisable);
}
} // namespace Game

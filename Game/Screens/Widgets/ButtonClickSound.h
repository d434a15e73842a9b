#pragma once
// A button's click: one sound a click, through the menu side's audio, the plain
// click or (alternate) the other one.
#include <cstdint>

#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
class ButtonClickSound : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kClickSound = 39;
    static constexpr int32_t kAlternateClickSound = 38;

    bool Alternate = false;

    // The button of the same object.
    void Awake();
    void OnEnable();
    void OnDisable();
    void PlayClick();
    const OrvanEngine::Ref<OrvanEngine::UI::Button>& get_Button() const { return m_Button; }
    void set_Button(const OrvanEngine::Ref<OrvanEngine::UI::Button>& button) { m_Button = button; }
    int32_t get_SoundId() const { return Alternate ? kAlternateClickSound : kClickSound; }

private:
    OrvanEngine::Ref<OrvanEngine::UI::Button> m_Button;
    // The button the listener went onto, so a disable takes it from there.
    OrvanEngine::Ref<OrvanEngine::UI::Button> m_Listening;
};

void RegisterButtonClickSoundClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

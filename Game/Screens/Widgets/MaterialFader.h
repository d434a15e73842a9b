#pragma once
// The full-screen curtain of scene changes: a UI graphic drawn with its own copy of
// the curtain material, whose cover amount (0 clear, 1 covered) and colour the fades
// drive. It wakes shown and covering; a reveal waits three frames before it starts,
// so the frame that asked for it is drawn covered. The menu manager waits while a
// fade runs.
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Graphic.h"

namespace Game
{
class MaterialFader : public OrvanEngine::MonoBehaviour, public Ui::IScreenFader
{
public:
    static constexpr const char* kCoverProperty = "_Cover";
    static constexpr const char* kColourProperty = "_Color";
    static constexpr const char* kPrefabPath = "Ui/ScreenFader";
    // The black fades' length.
    static constexpr float kFadeDuration = 0.3f;

    // The prefab's curtain under the parent; none when the build has no prefab or it holds no fader.
    static OrvanEngine::Ref<MaterialFader> MakeScreenFader(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);

    OrvanEngine::Ref<OrvanEngine::UI::Graphic> Curtain;

    // The companion (the object's raycaster) goes on and off with the curtain.
    void Awake();
    // Switching the object off ends its routines: a fade cut short there jumps to where
    // it was going, so it is not left fading for ever with the menu manager waiting on it.
    void OnDisable();
    bool get_IsShown() const;
    // The timer has not finished, even when its routine ends a frame later.
    bool get_IsFading() const override { return !m_Timer.get_IsFinished(); }
    // Cancels any fade and jumps to covered or clear.
    void SetShown(bool shown);
    // None when refused: a cover while shown (a reveal under way included), a reveal while hidden.
    OrvanEngine::Ref<OrvanEngine::Coroutine> Cover(float delay);
    OrvanEngine::Ref<OrvanEngine::Coroutine> Reveal(float delay);
    OrvanEngine::Ref<OrvanEngine::Coroutine> CoverWhite(float duration, float delay);
    OrvanEngine::Ref<OrvanEngine::Coroutine> RevealWhite(float duration, float delay);
    float get_CoverAmount() const { return m_Cover; }
    const OrvanEngine::Ref<OrvanEngine::Material>& get_Material() const { return m_Material; }
    const OrvanEngine::Ref<OrvanEngine::Behaviour>& get_Companion() const { return m_Companion; }
    void set_Companion(const OrvanEngine::Ref<OrvanEngine::Behaviour>& companion) { m_Companion = companion; }

private:
    OrvanEngine::Ref<OrvanEngine::Coroutine> StartCover(const OrvanEngine::Color& colour, float duration, float delay);
    OrvanEngine::Ref<OrvanEngine::Coroutine> StartReveal(const OrvanEngine::Color& colour, float duration, float delay);
    OrvanEngine::Enumerator CoverRoutine(OrvanEngine::Color colour, float delay, float duration);
    OrvanEngine::Enumerator RevealRoutine(OrvanEngine::Color colour, float delay, float duration);
    void SetCurtainEnabled(bool enabled);
    void SetCover(float amount);

    CountdownTimer m_Timer;
    OrvanEngine::Ref<OrvanEngine::Material> m_Material;
    OrvanEngine::Ref<OrvanEngine::Behaviour> m_Companion;
    float m_Cover = 0.0f;
    // The way the running fade goes: true for a cover.
    bool m_Covering = false;
};
} // namespace Game

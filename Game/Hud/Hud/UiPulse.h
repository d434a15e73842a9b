#pragma once
// Draws the eye to a UI image or text: up to three copies of it (echoes) wait behind it
// and, one after another, grow from its size to a larger scale while they fade out, pause
// and start again (or, not looping, go back to waiting). Devices below tier 2 run none.
// A waiting echo runs no routine: PulseOnce starts it.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class UiPulse : public OrvanEngine::MonoBehaviour
{
public:
    // Set in the prefab: the image echoed, or the text when there is no image.
    OrvanEngine::Ref<OrvanEngine::UI::Image> SourceImage;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SourceText;
    float Scale = 1.3f;
    float Duration = 1.5f;
    float Gap = 0.2f;
    int32_t EasingKind = 5;
    bool Loop = true;
    bool StartFirst = true;

    static constexpr size_t kEchoes = 3;
    static constexpr const char* kEchoSuffix = " echo";
    static constexpr int32_t kUiLayer = 5;

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();

    // Pulses with these settings for that many seconds, then goes back to its own (and to disabled, if it was).
    void Play(float scale, float duration, float gap, float seconds);
    // One more echo pulses: the first waiting one (none when all are busy).
    void PulseOnce();
    void GetSettings(float& scale, float& duration, float& gap) const
    {
        scale = Scale;
        duration = Duration;
        gap = Gap;
    }
    void SetSettings(float scale, float duration, float gap)
    {
        Scale = scale;
        Duration = duration;
        Gap = gap;
    }
    bool get_IsPlayingTemporary() const { return m_PlayTimer.has_value(); }

    // What the echoes are doing, for checks.
    size_t get_EchoCount() const { return m_Echoes.size(); }
    bool IsBusy(size_t echo) const { return echo < m_Echoes.size() && m_Echoes[echo].busy; }
    int32_t GetPulses(size_t echo) const { return echo < m_Echoes.size() ? m_Echoes[echo].pulses : 0; }
    OrvanEngine::Ref<OrvanEngine::GameObject> GetEchoObject(size_t echo) const { return echo < m_Echoes.size() ? m_Echoes[echo].object : nullptr; }
    float GetEchoAlpha(size_t echo) const;

private:
    struct Echo
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> object;
        OrvanEngine::Ref<OrvanEngine::RectTransform> rect;
        OrvanEngine::Ref<OrvanEngine::UI::Image> image;
        OrvanEngine::Ref<OrvanEngine::UI::Text> text;
        OrvanEngine::Ref<TweenSequencer> sequencer;
        std::shared_ptr<Tween> scaleTween;
        OrvanEngine::Ref<OrvanEngine::CanvasGroup> group;
        bool busy = false;
        OrvanEngine::Ref<OrvanEngine::Coroutine> routine;
        CountdownTimer timer;
        int32_t pulses = 0;
    };

    bool TierAllows();
    void NewEchoObject(Echo& echo, const std::string& name);
    void CreateEchoObject(Echo& echo);
    void FinishEchoObject(Echo& echo);
    void CopyLook(Echo& echo);
    void SetGraphicEnabled(Echo& echo, bool on);
    void StartEchoes();
    void StopEchoes();
    void RebuildEchoes();
    int32_t GetIdleEcho() const;
    // The echo is busy, shown, and its routine (re)started.
    void Begin(size_t index);
    OrvanEngine::Enumerator EchoRoutine(size_t index);

    std::vector<Echo> m_Echoes;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_SourceRect;
    std::optional<CountdownTimer> m_PlayTimer;
    float m_SavedScale = 0, m_SavedDuration = 0, m_SavedGap = 0;
    bool m_SavedEnabled = false;
};

void RegisterUiPulseClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

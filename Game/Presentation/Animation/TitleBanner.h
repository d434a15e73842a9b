#pragma once
// The large animated title over the play field: a title, a subtitle and a
// colour shown by one routine at a time (a new Show replaces the running
// banner at once). The routine comes from a factory the combat views may
// replace; the kit's own grows the content in, holds it and hides it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Game/Utilities/CoroutineHelper.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class TitleBanner;

struct TitleBannerShow
{
    std::string title;
    std::string subtitle;
    OrvanEngine::Color colour;
    float start = 0.0f;
    float end = 1.0f;
    int32_t style = 0;
};

class TitleBanner : public OrvanEngine::MonoBehaviour
{
public:
    using RoutineFactory = std::function<OrvanEngine::Enumerator(const TitleBannerShow&, const OrvanEngine::Ref<TitleBanner>&)>;
    static constexpr const char* kPresetATitle = "FLOOR CLEARED";
    static constexpr const char* kPresetASubtitle = "ON TO THE NEXT";
    static constexpr const char* kPresetBTitle = "BOSS AHEAD";
    static constexpr const char* kPresetBSubtitle = "STAND READY";
    static constexpr float kGrowSeconds = 0.2f, kHoldSeconds = 2.0f;

    // Set in the object's data: the two labels the kit's routine writes.
    OrvanEngine::Ref<OrvanEngine::UI::Text> titleText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> subtitleText;

    void Awake();
    void Hide();
    bool get_IsShowing() const { return CoroutineHelper::IsRunning(m_Routine); }
    // No colour: white.
    void Show(const std::string& title, const std::string& subtitle, int32_t style, std::optional<OrvanEngine::Color> colour, float start, float end);
    void ShowPresetA() { Show(kPresetATitle, kPresetASubtitle, 0, std::nullopt, 0.0f, 1.0f); }
    void ShowPresetB() { Show(kPresetBTitle, kPresetBSubtitle, 1, std::nullopt, 0.0f, 1.0f); }
    OrvanEngine::Ref<OrvanEngine::Transform> get_Content() const { return m_Content; }
    void set_Content(const OrvanEngine::Ref<OrvanEngine::Transform>& value) { m_Content = value; }
    // The routine every later Show runs; empty restores the kit's own.
    static void SetRoutineFactory(RoutineFactory factory);
    // Ends the routine's bookkeeping: the routine's last step calls it.
    void RoutineEnded() { m_Routine = nullptr; }

private:
    static OrvanEngine::Enumerator DefaultRoutine(TitleBannerShow show, OrvanEngine::Ref<TitleBanner> banner);
    OrvanEngine::Ref<OrvanEngine::Transform> m_Content;
    CoroutineHelper::Handle m_Routine;
};
} // namespace Game

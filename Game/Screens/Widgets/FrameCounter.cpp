/*
 * Counts frames and writes their rate to a label each time a window of real time closes. Two
 * measures work together: the unscaled frame times counted down in m_TimeLeft decide when a window
 * ends, and a steady clock gives the time the frames are divided by. Update passes both to Step,
 * which restarts them together.
 */
#include "Game/Screens/Widgets/FrameCounter.h"

#include <cmath>
#include <cstdio>

#include "Game/Base/GameLog.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
OrvanEngine::Ref<FpsCounter> FpsCounter::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    // The search includes inactive objects, so a counter that is switched off is found again and
    // not made twice.
    if (parent)
        if (const OrvanEngine::Ref<FpsCounter> existing = parent->get_gameObject()->GetComponentInChildren<FpsCounter>(true))
            return existing;
    Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader();
    if (!loader || !ResourceUtil::Exists(kPrefabPath))
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = loader->Instantiate(kPrefabPath);
    const OrvanEngine::Ref<FpsCounter> counter = go ? go->GetComponentInChildren<FpsCounter>(true) : nullptr;
    if (!counter)
    {
        LogWarning(std::string("Frame counter: the prefab ") + kPrefabPath + " has no counter");
        return nullptr;
    }
    if (parent)
        go->get_transform()->SetParent(parent, false);
    return counter;
}

std::string FpsCounter::Format(int32_t frames, double milliseconds)
{
    // 30 frames in 500 ms are 30 / 0.5, shown as 60.0. Zero milliseconds give infinity, or NaN
    // when there are no frames either; both get fixed words below, since the spelling snprintf
    // uses for them can differ between platforms.
    const float fps = static_cast<float>(static_cast<double>(frames) / (milliseconds / 1000.0));
    if (std::isinf(fps))
        return std::string(kPrefix) + "inf";
    if (std::isnan(fps))
        return std::string(kPrefix) + "nan";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(fps));
    return std::string(kPrefix) + text;
}

void FpsCounter::Start()
{
    if (Label)
        Label->set_text(OrvanEngine::String::New(kStartText));
    m_Started = std::chrono::steady_clock::now();
}

void FpsCounter::Update()
{
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_Started).count();
    Step(OrvanEngine::Time::get_unscaledDeltaTime(), elapsed);
}

void FpsCounter::Step(float unscaledDelta, double elapsedMilliseconds)
{
    m_TimeLeft -= unscaledDelta;
    ++m_Frames;
    // The time left starts at 0, so the first frame closes a window at once and the label gets a
    // number without a half-second wait.
    if (m_TimeLeft > 0.0f)
        return;
    if (Label)
        Label->set_text(OrvanEngine::String::New(Format(m_Frames, elapsedMilliseconds)));
    m_Frames = 0;
    // A late frame's overrun is dropped, not taken off the next window; the rate stays right
    // because it is divided by the measured time.
    m_TimeLeft = kWindowSeconds;
    m_Started = std::chrono::steady_clock::now();
}
} // namespace Game

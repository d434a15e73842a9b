/*
 * Runs small demonstrations from the console and logs what they did. RegisterAll hands the console
 * a factory; the factory builds a command from the typed words, and Run picks the coroutine for
 * the first of them. Apart from the title, a routine creates its own object, starts an animation,
 * yields a frame at a time until the animation ends or the frame limit is reached, then logs the
 * outcome and destroys the object. Since that object can disappear during a yield, it is tested
 * again before it is used.
 */
#include "Game/Hud/CharacterViews/CombatFeedbackView.h"
#include "Game/Hud/CharacterViews/FightCapture.h"
#include "Game/Hud/CharacterViews/SharedMaterialTint.h"
#include "Game/Hud/CharacterViews/SpeechBubbles.h"
#include "Game/Presentation/PresentationCommands.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Presentation/Tweens/TimeUtils.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Utilities/Easing.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "UILibrary/Controls/Slider.h"

namespace Game
{
namespace
{
// A routine gives up after this many frames rather than hold the console.
constexpr int kPresentationFrameLimit = 600;

// Keeps three significant digits and drops trailing zeros: 0.75 gives "0.75", 100 gives "100" and
// 1234 gives "1.23e+03".
std::string PresentationNumber(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// One object serves one console line. The routines are static, so their coroutine frames hold no
// pointer to the command and don't depend on how long it lives.
class PresentationCommand final : public IGameOperation
{
public:
    explicit PresentationCommand(const std::vector<std::string>& words) : m_Verb(words.empty() ? std::string() : words[0])
    {
        // Rejecting unknown words here means a bad line fails before any scene object exists. No
        // words at all leave the verb empty, which is rejected too.
        if (m_Verb != "title" && m_Verb != "tween" && m_Verb != "slider" && m_Verb != "counter")
            ThrowArgument("Presentation: the words are title, tween, slider and counter, not " + m_Verb);
    }

    OrvanEngine::Enumerator Run() override
    {
        if (m_Verb == "title")
            return Title();
        if (m_Verb == "tween")
            return TweenRun();
        if (m_Verb == "slider")
            return SliderRun();
        // Only "counter" can be left, because the constructor let no other word through. A new
        // verb needs both the check there and a branch here, or it would run the counter.
        return CounterRun();
    }

private:
    static OrvanEngine::Enumerator Title()
    {
        Log(std::string("Presentation: title ") + TextUtils::ToUpper(LocalizedText::Get(PresentationCommands::kTitleKey)));
        co_return;
    }

    static OrvanEngine::Enumerator TweenRun()
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> panel = OrvanEngine::New<OrvanEngine::GameObject>("PresentationPanel");
        panel->AddComponent<OrvanEngine::RectTransform>();
        OrvanEngine::Ref<TweenSequencer> sequencer = panel->AddComponent<TweenSequencer>();
        // Unscaled time lets the tween finish even while the game's time scale is zero.
        auto tween = std::make_shared<Tween>(panel->get_transform(), static_cast<int32_t>(DeltaTimeKind::Unscaled), 0.5f, 0.0f);
        tween->MoveTo(true, static_cast<int32_t>(EaseType::BackOut), 100, 0, 0);
        tween->ScaleTo(true, static_cast<int32_t>(EaseType::Linear), 2, 2, 2);
        // Shared, not captured by reference: the tween may outlive this routine.
        auto started = std::make_shared<bool>(false), completed = std::make_shared<bool>(false);
        tween->set_OnStart([started](const OrvanEngine::Ref<TweenSequencer>&) { *started = true; });
        tween->set_OnComplete([completed](const OrvanEngine::Ref<TweenSequencer>&) { *completed = true; });
        sequencer->Enqueue(tween);
        // The back-out curve passes its target before settling, so the final x alone can't show
        // the overshoot. The highest x seen is kept: a peak of 108 with an end of 100 logs
        // "overshot yes".
        float peak = 0.0f;
        for (int frames = 0; sequencer->get_IsPlaying() && frames < kPresentationFrameLimit; ++frames)
        {
            co_yield nullptr;
            if (panel == nullptr)
                break;
            peak = std::max(peak, panel->get_transform()->get_localPosition().x);
        }
        if (panel == nullptr)
        {
            Log("Presentation: tween panel is gone");
            co_return;
        }
        const OrvanEngine::Vector3 p = panel->get_transform()->get_localPosition();
        const OrvanEngine::Vector3 s = panel->get_transform()->get_localScale();
        // Also reached when the frame limit ended the loop; "completed no" then tells that the
        // tween was cut short.
        Log("Presentation: tween started " + std::string(*started ? "yes" : "no") + " completed " + (*completed ? "yes" : "no") + " at x " +
            PresentationNumber(p.x) + " scale " + PresentationNumber(s.x) + " overshot " + (peak > 100.0f ? "yes" : "no"));
        OrvanEngine::Object::Destroy(panel);
    }

    static OrvanEngine::Enumerator SliderRun()
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> bar = OrvanEngine::New<OrvanEngine::GameObject>("PresentationSlider");
        bar->AddComponent<OrvanEngine::RectTransform>();
        bar->AddComponent<OrvanEngine::UI::Slider>();
        OrvanEngine::Ref<AnimatedSlider> slider = bar->AddComponent<AnimatedSlider>();
        auto calls = std::make_shared<int>(0);
        // A count rather than a flag, so the log can tell a callback that ran twice from one that
        // ran once.
        slider->AnimateTo(static_cast<int32_t>(EaseType::QuadOut), [calls](const OrvanEngine::Ref<AnimatedSlider>&) { ++*calls; }, 0.0f, 0.75f, 0.3f, 0.1f);
        // The bar is tested first, so the slider on it isn't asked anything once the bar is gone.
        for (int frames = 0; bar != nullptr && slider->get_IsAnimating() && frames < kPresentationFrameLimit; ++frames)
            co_yield nullptr;
        if (bar == nullptr)
            co_return;
        Log("Presentation: slider at " + PresentationNumber(slider->get_Value()) + " callbacks " + std::to_string(*calls));
        OrvanEngine::Object::Destroy(bar);
    }

    static OrvanEngine::Enumerator CounterRun()
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> label = OrvanEngine::New<OrvanEngine::GameObject>("PresentationCounter");
        label->AddComponent<OrvanEngine::RectTransform>();
        OrvanEngine::Ref<AnimatedCounter> counter = label->AddComponent<AnimatedCounter>();
        counter->SetFormat("{0} coins", 0.13f);
        counter->SetValue(true, 0);
        // Two amounts are added before the first yield, so both belong to one roll from 0 to 10.
        counter->Add(5);
        counter->Add(5);
        std::vector<std::string> shown;
        for (int frames = 0; label != nullptr && counter->get_IsAnimating() && frames < kPresentationFrameLimit; ++frames)
        {
            co_yield nullptr;
            if (label == nullptr)
                break;
            const std::string text = counter->get_Label()->get_text()->ToUTF8();
            // Frames that show the same text as the last one are skipped, leaving only the
            // changes: "0 coins", "0 coins", "4 coins" is kept as two entries.
            if (shown.empty() || shown.back() != text)
                shown.push_back(text);
        }
        if (label == nullptr)
            co_return;
        // One roll: the shown numbers only grow, and the last is the sum.
        bool growing = true;
        // std::stod reads the leading number and stops at the space, so "7 coins" gives 7; a
        // format that began with a word would make it throw. The texts 0, 4, 10 count as rising,
        // while 0, 7, 5 fail at the last step. With fewer than two texts the loop is skipped and
        // the answer stays yes.
        for (size_t i = 1; i < shown.size(); ++i)
            growing = growing && std::stod(shown[i]) >= std::stod(shown[i - 1]);
        Log("Presentation: counter shows " + counter->get_Label()->get_text()->ToUTF8() + " rising " + (growing ? "yes" : "no"));
        OrvanEngine::Object::Destroy(label);
    }

    std::string m_Verb;
};
} // namespace

void PresentationCommands::RegisterAll()
{
    // The factory makes a fresh command for each call, so no verb or state carries over from one
    // console line to the next.
    ConsoleCommands::Register(ConsoleCommandAttribute(kWord), "PresentationCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<PresentationCommand>(words); });
    SceneViewManager::RegisterConsoleWord();
    Hud::FightCapture::RegisterConsoleWord();
    Hud::SharedMaterialTint::RegisterConsoleWord();
    Hud::CombatFeedbackView::RegisterConsoleWord();
    Hud::SpeechBubblePresenter::RegisterConsoleWord();
}
} // namespace Game

/*
 * Fades a full-screen curtain by writing a cover amount and a colour to a private material from
 * coroutines. A cover or reveal request first tests whether the curtain graphic is enabled, then
 * stops the routines still running and starts one new routine. The routines share a timer, which
 * says whether a fade is under way, and a flag for the end it is heading to; switching the object
 * off uses both to settle a fade cut short. Awake has to run before a fade, since it makes the
 * material the routines write to.
 */
#include "Game/Screens/Widgets/MaterialFader.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"

namespace Game
{
namespace
{
const OrvanEngine::Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
const OrvanEngine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

OrvanEngine::Ref<MaterialFader> MaterialFader::MakeScreenFader(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    if (!ResourceUtil::Exists(kPrefabPath))
        return nullptr;
    OrvanEngine::Ref<OrvanEngine::GameObject> go = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(kPrefabPath);
    if (!go)
        return nullptr;
    go->get_transform()->SetParent(parent, false);
    OrvanEngine::Ref<MaterialFader> fader = go->GetComponent<MaterialFader>();
    if (!fader)
        LogWarning(std::string("Screen curtain: the prefab ") + kPrefabPath + " holds no fader");
    return fader;
}

void MaterialFader::Awake()
{
    m_Companion = GetComponent<OrvanEngine::UI::GraphicRaycaster>();
    OrvanEngine::UI::Graphic& curtain = Deref(Curtain);
    // Its own copy: the cover amount written here reaches no other graphic.
    m_Material = OrvanEngine::New<OrvanEngine::Material>(curtain.get_material());
    // The graphic has to draw with the copy before the first SetCover below, or the amounts
    // written would not show on it.
    curtain.set_material(m_Material);
    SetCurtainEnabled(true);
    SetCover(1.0f);
}

void MaterialFader::OnDisable()
{
    // With the timer finished there is no half-way amount to settle, so the curtain keeps the
    // state it has.
    if (m_Timer.get_IsFinished())
        return;
    StopAllCoroutines();
    // No routine is left to tick the timer, so it is finished by hand; otherwise get_IsFading
    // would stay true.
    m_Timer.Finish();
    SetCover(m_Covering ? 1.0f : 0.0f);
    // Torn down with its object, the curtain may already be gone.
    if (Curtain)
        SetCurtainEnabled(m_Covering);
    Log(std::string("Screen curtain: switched off mid-fade; it ends ") + (m_Covering ? "covered" : "revealed"));
}

// Reads the graphic's enabled flag, not the cover amount. A cover still in its delay therefore
// counts as hidden, and a second cover request replaces it; a reveal counts as shown until its
// last step.
bool MaterialFader::get_IsShown() const { return Curtain && Curtain->get_enabled(); }

void MaterialFader::SetCurtainEnabled(bool enabled)
{
    Deref(Curtain).set_enabled(enabled);
    if (m_Companion)
        m_Companion->set_enabled(enabled);
}

void MaterialFader::SetCover(float amount)
{
    // Kept even without a material, so get_CoverAmount answers with the last amount asked for.
    m_Cover = amount;
    if (m_Material)
        m_Material->SetFloat(kCoverProperty, amount);
}

void MaterialFader::SetShown(bool shown)
{
    // Stopped first, so that no routine writes over the values set here. m_Covering may keep its
    // old value: it is read in OnDisable, and there only while the timer is unfinished.
    StopAllCoroutines();
    m_Timer.Finish();
    SetCover(shown ? 1.0f : 0.0f);
    SetCurtainEnabled(shown);
}

OrvanEngine::Ref<OrvanEngine::Coroutine> MaterialFader::Cover(float delay) { return StartCover(kBlack, kFadeDuration, delay); }
OrvanEngine::Ref<OrvanEngine::Coroutine> MaterialFader::Reveal(float delay) { return StartReveal(kBlack, kFadeDuration, delay); }
OrvanEngine::Ref<OrvanEngine::Coroutine> MaterialFader::CoverWhite(float duration, float delay) { return StartCover(kWhite, duration, delay); }
OrvanEngine::Ref<OrvanEngine::Coroutine> MaterialFader::RevealWhite(float duration, float delay) { return StartReveal(kWhite, duration, delay); }

OrvanEngine::Ref<OrvanEngine::Coroutine> MaterialFader::StartCover(const OrvanEngine::Color& colour, float duration, float delay)
{
    if (get_IsShown())
        return nullptr;
    StopAllCoroutines();
    return StartCoroutine(CoverRoutine(colour, delay, duration));
}

OrvanEngine::Ref<OrvanEngine::Coroutine> MaterialFader::StartReveal(const OrvanEngine::Color& colour, float duration, float delay)
{
    if (!get_IsShown())
        return nullptr;
    // A cover already under way counts as shown, so a reveal can cut it short here; two routines
    // would otherwise write the cover amount in turn.
    StopAllCoroutines();
    return StartCoroutine(RevealRoutine(colour, delay, duration));
}

// The colour is taken by value: the routine goes on after StartCover has returned, when a
// reference to the caller's colour might no longer hold.
OrvanEngine::Enumerator MaterialFader::CoverRoutine(OrvanEngine::Color colour, float delay, float duration)
{
    // Until the delay is over the timer, the flag and the curtain are left as they were.
    if (delay > 0.0f)
        GAME_RUN_TO_END(WaitSeconds::Create(delay));
    m_Timer.Restart(duration);
    m_Covering = true;
    // No yield lies between this and the first SetCover, so the curtain does not appear for a
    // frame with its former amount or colour.
    SetCurtainEnabled(true);
    Deref(m_Material.Get()).SetColor(kColourProperty, colour);
    Log("Screen curtain: a cover begins at frame " + std::to_string(OrvanEngine::Time::get_frameCount()) + " over " + ToText(duration) + " s");
    while (!m_Timer.get_IsFinished())
    {
        // Written before the tick: a 0.3 s fade in steps of 0.15 s writes the eased values for
        // progress 0 and 0.5, and then the timer is finished.
        SetCover(Easing::Evaluate(5, m_Timer.get_Progress()));
        m_Timer.Tick(ScreenFrameTime());
        co_yield nullptr;
    }
    // The loop ends without writing the value for full progress, so the exact end is set here.
    SetCover(1.0f);
    Log("Screen curtain: covered at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

OrvanEngine::Enumerator MaterialFader::RevealRoutine(OrvanEngine::Color colour, float delay, float duration)
{
    if (delay > 0.0f)
        GAME_RUN_TO_END(WaitSeconds::Create(delay));
    // Restarted ahead of the three waiting frames, so get_IsFading already holds during them. They
    // do not tick the timer, so the fade keeps its full length.
    m_Timer.Restart(duration);
    m_Covering = false;
    Log("Screen curtain: a reveal is asked at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    // Three frames still covered: what the caller set up under the curtain is drawn first.
    for (int32_t frame = 0; frame < 3; ++frame)
        co_yield nullptr;
    Deref(m_Material.Get()).SetColor(kColourProperty, colour);
    Log("Screen curtain: the reveal begins at frame " + std::to_string(OrvanEngine::Time::get_frameCount()) + " over " + ToText(duration) + " s");
    while (!m_Timer.get_IsFinished())
    {
        const float t = m_Timer.get_Progress();
        SetCover(1.0f - Easing::Evaluate(4, t));
        m_Timer.Tick(ScreenFrameTime());
        co_yield nullptr;
    }
    SetCover(0.0f);
    // Switched off only once the amount is 0; from here on get_IsShown is false and a new cover is
    // accepted.
    SetCurtainEnabled(false);
    Log("Screen curtain: revealed at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}
} // namespace Game

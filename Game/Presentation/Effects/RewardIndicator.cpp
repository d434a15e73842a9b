/*
 * Animates a reward pop-up with coroutines that queue tweens and wait frame by frame until they
 * end. Awake collects the small icons of three groups with their resting scale and position; Setup
 * then stores the reward and hides everything, and one of the Start calls launches a routine
 * through Begin, which stops the one before. The flight moves the whole object and calls its
 * target on landing, while the counts pop up one group and raise an event with the total. The
 * routines share the object's transform, stage text and one handle, and Setup must come first for
 * those that read the reward.
 */
#include "Game/Presentation/Effects/RewardIndicator.h"

#include <cmath>
#include <cstdio>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Gameplay/Player/RewardQueue.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
using OrvanEngine::Color;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// Replaces the alpha instead of scaling it, so the colour's own alpha has no effect on a fade.
Color WithAlpha(Color c, float a) { return Color(c.r, c.g, c.b, a); }

// Visibility lies in the renderer's enabled flag alone: the object is activated even when hiding,
// so one left inactive in the prefab can still be shown later.
void SetRendererShown(const Ref<OrvanEngine::Renderer>& renderer, bool visible)
{
    if (!renderer)
        return;
    renderer->get_gameObject()->SetActive(true);
    renderer->set_enabled(visible);
}

// Stop ends the emission and Clear removes the particles still alive; without Clear, leftovers of
// the last pop-up would stay in view for the rest of their lifetime.
void ResetParticles(const Ref<OrvanEngine::ParticleSystem>& system)
{
    if (!system)
        return;
    system->get_gameObject()->SetActive(true);
    system->Stop();
    system->Clear();
}

// World units a screen pixel spans at a distance in front of the camera.
float UnitsPerPixel(const OrvanEngine::Camera& camera, float depth)
{
    // A height of zero counts as one row, which keeps the divisions below finite.
    const float rows = static_cast<float>(camera.get_pixelHeight() > 0 ? camera.get_pixelHeight() : 1);
    if (camera.get_orthographic())
        return 2.0f * camera.get_orthographicSize() / rows;
    // The visible height at this depth is 2 * depth * tan(half the field of view). With a field of
    // view of 60 degrees, depth 60 and 1080 rows, that is about 69.3 / 1080 = 0.064 units per
    // pixel.
    return 2.0f * depth * std::tan(camera.get_fieldOfView() * 0.5f * OrvanEngine::Mathf::Deg2Rad) / rows;
}

std::string PointText(OrvanEngine::Vector2 p)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}
} // namespace

void RewardIndicator::Awake()
{
    m_Transform = get_transform();
    m_Sequencer = GameObjectUtil::GetOrAddComponent<TweenSequencer>(get_gameObject());
    const Ref<OrvanEngine::Transform> groups[3] = {Group1, Group2, Group3};
    for (size_t g = 0; g < 3; ++g)
    {
        // Emptied first so that another Awake would not list the same children twice.
        m_Entries[g].clear();
        if (!groups[g])
            continue;
        for (int32_t i = 0; i < groups[g]->get_childCount(); ++i)
        {
            const Ref<OrvanEngine::Transform> child = groups[g]->GetChild(i);
            const Ref<OrvanEngine::Renderer> renderer = child->get_gameObject()->GetComponent<OrvanEngine::Renderer>();
            // A child without a renderer gets no entry, so an entry's index can differ from its
            // child index.
            if (!renderer)
                continue;
            RewardIndicatorEntry entry;
            entry.transform = child;
            entry.renderer = renderer;
            entry.sequencer = GameObjectUtil::GetOrAddComponent<TweenSequencer>(child->get_gameObject());
            // Taken before PopEntries has shrunk or moved the child; the rise brings it back to
            // this scale, and both the fall and ShowGroup return it to the position below.
            entry.restScale = child->get_localScale();
            entry.restPosition = child->get_localPosition();
            // Only the third group turns to face the camera; the other two are laid flat in
            // PopEntries.
            entry.faceCamera = g == 2;
            m_Entries[g].push_back(entry);
        }
    }
}

void RewardIndicator::Setup(std::shared_ptr<Reward> reward)
{
    m_Reward = std::move(reward);
    ShowMain(false);
    ShowGroup1(false);
    ShowGroup2(false);
    ShowGroup3(false);
    // Scale and rotation are undone here because a flight ends with the menu camera's rotation and
    // its own fly scale, and Stop resets only the position of the root.
    get_transform()->set_localScale(Vector3::get_one());
    get_transform()->set_localRotation(OrvanEngine::Quaternion::get_identity());
    m_Stage = "set up";
}

void RewardIndicator::ShowMain(bool visible)
{
    if (Icon)
    {
        Icon->get_gameObject()->SetActive(true);
        Icon->set_enabled(visible);
        // Back to layer 0, since a flight moves the whole object to the menu camera's layer.
        Icon->get_gameObject()->set_layer(0);
        Icon->get_transform()->set_localRotation(OrvanEngine::Quaternion::get_identity());
    }
    SetRendererShown(Shine, visible);
    ResetParticles(Burst);
    SetRendererShown(ColourFlash.As<OrvanEngine::Renderer>(), visible);
    SetRendererShown(WhiteFlash.As<OrvanEngine::Renderer>(), visible);
}

// Hiding and showing both put the entries back at their resting position and on layer 0 and empty
// the group's particles, so a pop-up cut off midway leaves no icon in the air. Scale is left
// alone; PopEntries sets it before each rise. The group must be 0 to 2, as it indexes the arrays
// unchecked.
void RewardIndicator::ShowGroup(int32_t group, bool visible)
{
    const Ref<OrvanEngine::SpriteRenderer> highlights[3] = {Group1Highlight, Group2Highlight, Group3Highlight};
    const Ref<OrvanEngine::ParticleSystem> particles[3] = {Group1Particles, Group2Particles, Group3Particles};
    for (const RewardIndicatorEntry& entry : m_Entries[group])
    {
        if (!entry.renderer)
            continue;
        entry.renderer->get_gameObject()->SetActive(true);
        entry.renderer->set_enabled(visible);
        entry.transform->set_localPosition(entry.restPosition);
        entry.renderer->get_gameObject()->set_layer(0);
    }
    SetRendererShown(highlights[group].As<OrvanEngine::Renderer>(), visible);
    ResetParticles(particles[group]);
}

// The checks run in order of precedence: type 0 with both kind-1 and kind-2 shares gives 2, and a
// non-zero type gives 1 whatever the reward holds.
int32_t RewardIndicator::GetIndicatorKind(const Reward& reward)
{
    if (reward.type != 0)
        return 1;
    if (!reward.kind1Shares.empty())
        return 2;
    if (!reward.kind2Shares.empty())
        return 3;
    return 0;
}

bool RewardIndicator::IsCurrencyType(int32_t type)
{
    return RewardQueue::IsListedType(type) || RewardQueue::IsIntervalType(type) || type == Reward::kPendingType;
}

std::string RewardIndicator::IconName(const Reward& reward)
{
    // The chests of the lists show a chest; other typed rewards what they hold first.
    if (RewardQueue::IsListedType(reward.get_DisplayType()) || RewardQueue::IsIntervalType(reward.get_DisplayType()))
        return "chest";
    // The first match decides, so a reward with an item and coins shows "item".
    if (!reward.itemStacks.empty() || !reward.itemIds.empty() || !reward.itemLines.empty())
        return "item";
    if (!reward.kind1Shares.empty())
        return "coin";
    if (!reward.kind2Shares.empty())
        return "gem";
    if (!reward.kind4Shares.empty())
        return "key";
    return "chest";
}

float RewardIndicator::NextEntryPause()
{
    // A linear congruential step; the unsigned product wraps modulo 2^32, which is well defined.
    // As m_Draw starts from a fixed value, each instance draws the same sequence.
    m_Draw = m_Draw * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so unit stays in [0, 1): a draw of 0x80000000 gives 0.5
    // and a pause of 0.04 s.
    const float unit = static_cast<float>(m_Draw >> 8) / static_cast<float>(1u << 24);
    return RewardIndicatorConstants::kEntryPauseMin + (RewardIndicatorConstants::kEntryPauseMax - RewardIndicatorConstants::kEntryPauseMin) * unit;
}

void RewardIndicator::Begin(OrvanEngine::Enumerator routine, int32_t kind)
{
    const Ref<OrvanEngine::MonoBehaviour> self(this);
    // Stopped before the new one starts, because both would drive the same transforms and
    // m_Routine holds one handle.
    CoroutineHelper::Stop(self, m_Routine);
    m_Kind = kind;
    m_Routine = CoroutineHelper::Start(self, std::move(routine));
}

void RewardIndicator::StartFlight(std::shared_ptr<IRewardTarget> target, bool currency, const Ref<OrvanEngine::Sprite>& iconOverride)
{
    Begin(FlightRoutine(std::move(target), currency, iconOverride), 1);
}
// The kind is the group index plus two, so groups 0 and 1 match GetIndicatorKind's 2 and 3; the 4
// of a given amount is never returned there.
void RewardIndicator::StartCountA() { Begin(CountRoutine(0, 0, 0), 2); }
void RewardIndicator::StartCountB() { Begin(CountRoutine(1, 0, 0), 3); }
void RewardIndicator::StartAmount(double amount, float delay) { Begin(CountRoutine(2, amount, delay), 4); }

void RewardIndicator::Stop()
{
    CoroutineHelper::Stop(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), m_Routine);
    // Tweens left in the queues could go on moving a hidden object after its routine is gone, so
    // the main sequencer and those of the entries are emptied too.
    if (m_Sequencer)
        m_Sequencer->Clear();
    for (const std::vector<RewardIndicatorEntry>& entries : m_Entries)
        for (const RewardIndicatorEntry& entry : entries)
            if (entry.sequencer)
                entry.sequencer->Clear();
    get_transform()->set_localPosition(Vector3());
    ShowMain(false);
    ShowGroup1(false);
    ShowGroup2(false);
    ShowGroup3(false);
    m_Stage = "idle";
}

// Called by a routine as its last step. The stage stays "done" until Setup, Stop or another
// routine changes it, and the handle is dropped so that a later Begin has no ended routine to
// stop.
void RewardIndicator::Finish(const char* what)
{
    m_Stage = "done";
    Log(std::string(kLogPrefix) + what);
    m_Routine = nullptr;
}

OrvanEngine::Quaternion RewardIndicator::RigRotation() const
{
    // A missing manager, camera or rig falls through as null to the one Deref at the end.
    SceneViewManager* views = SceneViewManager::Current();
    const Ref<SceneCamera> camera = views ? views->get_SceneCamera() : Ref<SceneCamera>();
    const Ref<OrvanEngine::Transform> rig = camera ? camera->get_Rig() : Ref<OrvanEngine::Transform>();
    return Deref(rig.Get()).get_rotation();
}

// Plays the flight in stages: rise and fall, flash, fly, pop. The target and sprite are taken by
// value because the coroutine outlives the call that started it, and landing refers into that kept
// target.
OrvanEngine::Enumerator RewardIndicator::FlightRoutine(std::shared_ptr<IRewardTarget> target, bool currency, Ref<OrvanEngine::Sprite> iconOverride)
{
    using C = RewardIndicatorConstants;
    // Refers into m_Reward, so Setup must not replace the reward while this routine runs; the last
    // log line still reads its type.
    const Reward& reward = Deref(m_Reward.get());
    IRewardTarget& landing = Deref(target.get());
    OrvanEngine::SpriteRenderer& icon = Deref(Icon.Get());
    m_Stage = "rise";
    const float hold = C::kFlashHold;
    // Shows the icon and lets ShowMain do its resets, then hides the shine and the flashes again
    // until their own stages.
    ShowMain(true);
    SetRendererShown(Shine, false);
    SetRendererShown(ColourFlash.As<OrvanEngine::Renderer>(), false);
    SetRendererShown(WhiteFlash.As<OrvanEngine::Renderer>(), false);
    const Color c = RewardQueue::IsIntervalType(reward.type) ? C::kSecondRewardColour : C::kRewardColour;
    if (ColourFlash)
        ColourFlash->set_color(WithAlpha(c, 0));
    if (WhiteFlash)
        WhiteFlash->set_color(Color(1, 1, 1, 0));
    if (Burst)
    {
        Burst->get_transform()->set_localScale(Vector3(C::kBurstScale, C::kBurstScale, C::kBurstScale));
        Burst->set_startColor(c);
    }
    Ref<OrvanEngine::Sprite> sprite = iconOverride;
    const std::string iconName = IconName(reward);
    // A sprite handed in skips the cache; otherwise the sheet is loaded on first need. If neither
    // gives a sprite, the icon keeps the one it had.
    if (!sprite)
        if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
        {
            if (!cache->IsSheetLoaded(kIconSheet))
                cache->LoadSheet(kIconSheet);
            sprite = cache->GetLoadedSprite(kIconSheet, iconName);
        }
    if (sprite)
        icon.set_sprite(sprite);
    icon.get_transform()->set_rotation(RigRotation());

    // Up and back down.
    const Vector3 start = get_transform()->get_position();
    // World positions, hence false in both MoveTo calls; PopEntries passes true with local ones.
    // From height 0 the icon climbs to 3 in 0.2 s and drops back to 0 in another 0.2 s.
    const Vector3 top = start + Vector3::get_up() * C::kRiseHeight;
    auto rise = std::make_shared<Tween>(get_transform(), 2, C::kRiseSeconds, 0.0f);
    rise->MoveTo(false, 5, top.x, top.y, top.z);
    rise->ScaleTo(true, 0, 1, 1, 1);
    auto fall = std::make_shared<Tween>(get_transform(), 0, C::kRiseSeconds, 0.0f);
    fall->MoveTo(false, 4, start.x, start.y, start.z);
    m_Sequencer->Enqueue(rise);
    m_Sequencer->Enqueue(fall);
    Log(std::string(kLogPrefix) + "the " + iconName + " icon of a type " + std::to_string(reward.type) + " reward rises at (" + ToText(start.x) + ", " + ToText(start.y) +
        ", " + ToText(start.z) + ") and flies to " + landing.Describe());
    while (m_Sequencer->get_IsPlaying())
    {
        // The shine comes on in the last quarter of the fall, just ahead of the burst. Comparing
        // with fall keeps the rise's own progress from triggering it.
        if (m_Sequencer->get_CurrentTween() == fall && fall->get_Progress() > C::kShineAt)
            SetRendererShown(Shine, true);
        co_yield nullptr;
    }

    // The burst, the flashes in and out.
    m_Stage = "flash";
    if (Burst)
    {
        Burst->Play();
        Burst->set_startColor(c);
    }
    CountdownTimer timer(C::kFlashHold);
    SetRendererShown(ColourFlash.As<OrvanEngine::Renderer>(), true);
    SetRendererShown(WhiteFlash.As<OrvanEngine::Renderer>(), true);
    while (!timer.get_IsFinished())
    {
        const float p = timer.get_Progress();
        if (ColourFlash)
            ColourFlash->set_color(WithAlpha(c, p));
        if (WhiteFlash)
            WhiteFlash->set_color(Color(1, 1, 1, p));
        timer.Tick(OrvanEngine::Time::get_deltaTime());
        co_yield nullptr;
    }
    timer.Restart(hold);
    while (!timer.get_IsFinished())
    {
        timer.Tick(OrvanEngine::Time::get_deltaTime());
        co_yield nullptr;
    }
    timer.Restart(C::kFlashHold);
    while (!timer.get_IsFinished())
    {
        // Scaled by 0.8, so the fade starts there and not at full alpha: halfway through, (1 -
        // 0.5) * 0.8 = 0.4.
        const float a = (1.0f - timer.get_Progress()) * C::kFlashFadeFactor;
        if (Burst)
            Burst->set_startColor(WithAlpha(c, a));
        if (ColourFlash)
            ColourFlash->set_color(WithAlpha(c, a));
        if (WhiteFlash)
            WhiteFlash->set_color(Color(1, 1, 1, a));
        timer.Tick(OrvanEngine::Time::get_deltaTime());
        co_yield nullptr;
    }
    if (Burst)
        Burst->Stop();
    SetRendererShown(ColourFlash.As<OrvanEngine::Renderer>(), false);
    SetRendererShown(WhiteFlash.As<OrvanEngine::Renderer>(), false);
    SetRendererShown(Shine, false);
    icon.get_transform()->set_localRotation(OrvanEngine::Quaternion::get_identity());
    get_transform()->set_localRotation(OrvanEngine::Quaternion::get_identity());

    // Onto the menu camera's layer, where the scene camera showed it, at the same size on screen.
    m_Stage = "fly";
    SceneViewManager& views = Deref(SceneViewManager::Current());
    const OrvanEngine::Camera& sceneCamera = Deref(Deref(views.get_SceneCamera().Get()).get_Camera().Get());
    const Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    const OrvanEngine::Camera& hudCamera = Deref(Deref(menus.Get()).get_UiCamera().Get());
    // Measured before the object is moved: the screen point and the depth hold only for its place
    // in the scene.
    const Vector3 q = sceneCamera.WorldToScreenPoint(get_transform()->get_position());
    m_LeftAt = OrvanEngine::Vector2(q.x, q.y);
    // A point at or behind the camera has no positive depth, so 1 stands in and the division below
    // does not get a zero or negative size from it.
    const float sceneUnits = UnitsPerPixel(sceneCamera, q.z > 0 ? q.z : 1.0f);
    const float hudUnits = UnitsPerPixel(hudCamera, C::kHudDepth);
    // Keeps the size in pixels. At scale 1 with 0.02 scene units and 0.05 HUD units per pixel, the
    // result is 1 * 0.05 / 0.02 = 2.5, and both 1 / 0.02 and 2.5 / 0.05 are 50 pixels.
    const float flyScale = get_transform()->get_localScale().x * hudUnits / sceneUnits;
    GameObjectUtil::SetLayerRecursively(get_gameObject(), MenuManager::kUiLayer);
    get_transform()->set_position(hudCamera.ScreenToWorldPoint(Vector3(q.x, q.y, C::kHudDepth)));
    get_transform()->set_rotation(hudCamera.get_transform()->get_rotation());
    get_transform()->set_localScale(Vector3(flyScale, flyScale, flyScale));
    // Asked once, here; a HUD element that moves during the 0.5 s flight is not followed.
    m_LandsAt = landing.GetScreenPoint();
    const Vector3 end = hudCamera.ScreenToWorldPoint(Vector3(m_LandsAt.x, m_LandsAt.y, C::kHudDepth));
    auto fly = std::make_shared<Tween>(get_transform(), 0, C::kFlySeconds, 0.0f);
    fly->MoveTo(false, 2, end.x, end.y, end.z);
    m_Sequencer->Enqueue(fly);
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->RaiseFloatingLabelShown(m_LeftAt);
    Log(std::string(kLogPrefix) + "the " + iconName + " icon leaves the scene at " + PointText(m_LeftAt) + " for " + PointText(m_LandsAt));
    while (m_Sequencer->get_IsPlaying())
        co_yield nullptr;

    // The landing pop.
    m_Stage = "pop";
    icon.set_enabled(true);
    auto grow = std::make_shared<Tween>(get_transform(), 0, C::kPopSeconds, 0.0f);
    // Grows from the fly scale, not from one: 2.5 goes to 3.75 and then back to 2.5.
    grow->ScaleTo(true, 5, flyScale * C::kPopScale, flyScale * C::kPopScale, flyScale * C::kPopScale);
    m_Sequencer->Enqueue(grow);
    while (m_Sequencer->get_IsPlaying())
        co_yield nullptr;
    // Called at the peak of the pop. A flight stopped before this point never tells its target.
    landing.Arrive(currency);
    auto shrink = std::make_shared<Tween>(get_transform(), 0, C::kPopSeconds, 0.0f);
    shrink->ScaleTo(true, 1, flyScale, flyScale, flyScale);
    m_Sequencer->Enqueue(shrink);
    while (m_Sequencer->get_IsPlaying())
        co_yield nullptr;
    ShowMain(false);
    Finish(("the " + iconName + " icon of the type " + std::to_string(reward.type) + " reward landed at " + landing.Describe()).c_str());
}

OrvanEngine::Enumerator RewardIndicator::FadeInColour(Ref<OrvanEngine::SpriteRenderer> renderer, Color colour)
{
    using C = RewardIndicatorConstants;
    // Without a highlight the routine ends at once and the count goes on to its wait.
    if (!renderer)
        co_return;
    renderer->set_color(WithAlpha(colour, 0));
    CountdownTimer timer(C::kColourFadeSeconds);
    while (!timer.get_IsFinished())
    {
        // Alpha climbs towards 0.6, so halfway it is 0.3.
        renderer->set_color(WithAlpha(colour, C::kColourFadeAlpha * timer.get_Progress()));
        timer.Tick(OrvanEngine::Time::get_deltaTime());
        co_yield nullptr;
    }
}

// Starts the entries one after another and ends when they have all come to rest. Each has its own
// sequencer, so their tweens overlap: with pauses of 0.03 to 0.05 s, the second icon sets off
// while the first is still on its 0.2 s way up. The loops hold references into m_Entries across
// yields, so the list must not change meanwhile.
OrvanEngine::Enumerator RewardIndicator::PopEntries(int32_t group)
{
    using C = RewardIndicatorConstants;
    const OrvanEngine::Quaternion rig = RigRotation();
    const float yaw = rig.get_eulerAngles().y;
    for (const RewardIndicatorEntry& entry : m_Entries[group])
    {
        OrvanEngine::Transform& t = Deref(entry.transform.Get());
        // Pitched by 90 degrees to lie flat, and turned by the rig's yaw alone to line up with the
        // view.
        t.set_localRotation(entry.faceCamera ? rig : OrvanEngine::Quaternion::Euler(90, yaw, 0));
        t.set_localScale(Vector3(C::kEntryStartScale, C::kEntryStartScale, C::kEntryStartScale));
        const Vector3 rest = entry.restPosition;
        const Vector3 up = rest + Vector3::get_up() * C::kRiseHeight;
        auto rise = std::make_shared<Tween>(entry.transform, 0, C::kRiseSeconds, 0.0f);
        rise->MoveTo(true, 5, up.x, up.y, up.z);
        rise->ScaleTo(true, 0, entry.restScale.x, entry.restScale.y, entry.restScale.z);
        auto fall = std::make_shared<Tween>(entry.transform, 0, C::kRiseSeconds, 0.0f);
        fall->MoveTo(true, 4, rest.x, rest.y, rest.z);
        Deref(entry.sequencer.Get()).Enqueue(rise);
        entry.sequencer->Enqueue(fall);
        co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(NextEntryPause());
    }
    // Played once for the group, after the pause that follows the last entry.
    ScreenSounds::PlayById(C::kEntrySound);
    // Waiting on each in turn is enough: one that has already finished costs no frame.
    for (const RewardIndicatorEntry& entry : m_Entries[group])
        while (entry.sequencer && entry.sequencer->get_IsPlaying())
            co_yield nullptr;
}

OrvanEngine::Enumerator RewardIndicator::CountRoutine(int32_t group, double amount, float delay)
{
    using C = RewardIndicatorConstants;
    // The delay passes before this routine shows or hides anything.
    if (group == 2 && delay > 0)
        co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(delay);
    const Reward* reward = m_Reward.get();
    // A given amount needs no reward, so only the other groups check for one, before anything is
    // shown; the totals below read it for those groups alone.
    if (group != 2)
        Deref(reward);
    // Count A keeps what the set-up hid; the others hide the rest themselves.
    if (group != 0)
    {
        ShowMain(false);
        for (int32_t g = 0; g < 3; ++g)
            if (g != group)
                ShowGroup(g, false);
    }
    ShowGroup(group, true);
    m_Stage = "entries";
    const double total = group == 0 ? reward->GetKind1Total() : group == 1 ? reward->GetKind2Total() : amount;
    const Vector3 at = get_transform()->get_position();
    Log(std::string(kLogPrefix) + std::to_string(m_Entries[group].size()) + " icons of group " + std::to_string(group + 1) + " pop up for " + ToText(total) +
        " at (" + ToText(at.x) + ", " + ToText(at.y) + ", " + ToText(at.z) + ")");
    GAME_RUN_TO_END(PopEntries(group));
    m_Stage = "highlight";
    const Ref<OrvanEngine::ParticleSystem> particles[3] = {Group1Particles, Group2Particles, Group3Particles};
    const Ref<OrvanEngine::SpriteRenderer> highlights[3] = {Group1Highlight, Group2Highlight, Group3Highlight};
    if (particles[group])
        particles[group]->Play();
    GAME_RUN_TO_END(FadeInColour(highlights[group], C::kGroupColours[group]));
    co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(C::kGroupWaits[group]);
    // Raised after the fade and the wait, before the group is hidden. The kind is the group index
    // plus one, so group 0 goes out as 1. Without an events service no total is announced, yet the
    // routine still finishes; one stopped earlier announces nothing.
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->RaiseRewardCollectedInWorld(static_cast<CurrencyKind>(group + 1), total, get_transform()->get_position());
    ShowGroup(group, false);
    Finish(("group " + std::to_string(group + 1) + " hands " + ToText(total) + " to the HUD").c_str());
}

void RegisterRewardIndicatorClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // Lists the references the prefab sets; what Awake fills at run time, such as m_Entries and
    // m_Sequencer, is left out.
    img.Class<RewardIndicator>("Game", "RewardIndicator")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Icon", &RewardIndicator::Icon)
        .Field("Shine", &RewardIndicator::Shine)
        .Field("Burst", &RewardIndicator::Burst)
        .Field("ColourFlash", &RewardIndicator::ColourFlash)
        .Field("WhiteFlash", &RewardIndicator::WhiteFlash)
        .Field("Group1", &RewardIndicator::Group1)
        .Field("Group1Highlight", &RewardIndicator::Group1Highlight)
        .Field("Group1Particles", &RewardIndicator::Group1Particles)
        .Field("Group2", &RewardIndicator::Group2)
        .Field("Group2Highlight", &RewardIndicator::Group2Highlight)
        .Field("Group2Particles", &RewardIndicator::Group2Particles)
        .Field("Group3", &RewardIndicator::Group3)
        .Field("Group3Highlight", &RewardIndicator::Group3Highlight)
        .Field("Group3Particles", &RewardIndicator::Group3Particles)
        .Method("Awake", &RewardIndicator::Awake);
}
} // namespace Game

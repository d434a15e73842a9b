/*
 * Keeps a pool of health bars over the characters and drives them from game events.
 * FloatingHealthBars maps each character to one bar, adds it on spawn, revive or floor entry and
 * takes it back on death, despawn or floor exit; its handlers also say which bars are wanted and
 * pass on health changes. Each FloatingHealthBar then decides in LateUpdate whether a wanted bar
 * can be drawn, and follows the character's view. A returned bar is released and switched off
 * before it enters the pool, and Setup readies it for the next character.
 */
#include "Game/Presentation/SceneViews/FloatingHealthBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Resources.h"

namespace Game
{
float FloatingHealthBar::HealthRatio(Character& character)
{
    const double max = character.GetMaxHealth(true);
    const double health = character.Health;
    // A maximum of 0 (or one a save made NaN) shows an empty bar instead of NaN.
    if (!(max > 0) || std::isnan(health))
        return 0.0f;
    // 30 of 120 gives 0.25, 150 of 100 is held at 1, and health below zero gives 0.
    return static_cast<float>(std::clamp(health / max, 0.0, 1.0));
}

// Three categories share the elite look. A character without a prototype counts as not elite and
// so ends up with the ordinary bar.
bool FloatingHealthBar::IsElite(const Character& character)
{
    const CharacterPrototype* prototype = character.Prototype.get();
    if (!prototype)
        return false;
    const CharacterCategory c = prototype->Category;
    return c == CharacterCategory::Boss || c == CharacterCategory::Champion || c == CharacterCategory::Elite;
}

FloatingHealthBar::Style FloatingHealthBar::StyleOf(const Character& character)
{
    // Tested first, so a hero keeps the hero bar whatever category its prototype has.
    if (character.IsHero)
        return Style::Hero;
    return IsElite(character) ? Style::Elite : Style::Ordinary;
}

void FloatingHealthBar::Awake()
{
    m_Rect = GetComponent<OrvanEngine::RectTransform>();
    // NaN equals nothing, not even itself, so the first comparison in LateUpdate always fails and
    // the first position is always written.
    m_Placed = OrvanEngine::Vector3(NAN, NAN, NAN);
}

// Takes over a new or pooled bar for one character. Everything the last user left is overwritten
// here: scale, style, slider, remembered place and wanted flag. The bar must already be under its
// canvas parent, because the parent is read here and not looked up again.
void FloatingHealthBar::Setup(const OrvanEngine::Ref<OrvanEngine::Camera>& uiCamera, Character* character)
{
    m_UiCamera = uiCamera;
    // Covers a Setup that comes before Awake has fetched the rectangle.
    if (!m_Rect)
        m_Rect = GetComponent<OrvanEngine::RectTransform>();
    get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = get_transform()->get_parent();
    // If the parent isn't a RectTransform this stays empty, and LateUpdate then keeps the bar
    // hidden.
    m_Parent = parent ? parent.As<OrvanEngine::RectTransform>() : OrvanEngine::Ref<OrvanEngine::RectTransform>();
    m_Character = character;
    m_Style = character ? StyleOf(*character) : Style::Ordinary;
    if (HeroGroup)
        HeroGroup->SetActive(m_Style == Style::Hero);
    if (EliteGroup)
        EliteGroup->SetActive(m_Style == Style::Elite);
    if (OrdinaryGroup)
        OrdinaryGroup->SetActive(m_Style == Style::Ordinary);
    // Follows the same style as the groups above, so the slider being moved is the one inside the
    // visible group.
    m_ActiveSlider = m_Style == Style::Hero ? HeroSlider : m_Style == Style::Elite ? EliteSlider : OrdinarySlider;
    m_Placed = OrvanEngine::Vector3(NAN, NAN, NAN);
    // Any character makes the bar wanted at first; AddBar narrows that straight afterwards with
    // its own rule.
    m_Wanted = character != nullptr;
    // Comes after the slider is chosen, and is immediate so a pooled bar doesn't slide over from
    // the last character's health.
    UpdateHealth(true);
}

// Immediate sets the slider outright, for bars that are just appearing; otherwise the slider
// animates from the value it shows now. Without a character or a slider it does nothing.
void FloatingHealthBar::UpdateHealth(bool immediate)
{
    if (!m_Character || !m_ActiveSlider)
        return;
    const float ratio = HealthRatio(*m_Character);
    if (immediate)
    {
        m_ActiveSlider->SetValue(ratio);
        return;
    }
    const float shown = m_ActiveSlider->get_Value();
    // An equal value isn't enough to stop here while the slider moves. If a fall from 0.8 to 0.2
    // is passing 0.5 when a heal makes the ratio 0.5, a new animation must still be started, or
    // the old one would run on to 0.2.
    if (ratio == shown && !m_ActiveSlider->get_IsAnimating())
        return;
    // The direction picks the duration: going from 0.8 to 0.5 uses the fall time, from 0.5 to 0.8
    // the rise time.
    const float seconds = ratio < shown ? ViewLayout::barFallSeconds : ViewLayout::barRiseSeconds;
    m_ActiveSlider->AnimateTo(ViewLayout::barEasing, nullptr, ratio, seconds, 0.0f);
}

// The character pointer is dropped because the bar doesn't own the character, which may be gone
// before the bar is used again.
void FloatingHealthBar::Release()
{
    m_Character = nullptr;
    m_UiCamera = nullptr;
    m_Wanted = false;
    StopAllCoroutines();
    // All three sliders are stopped, not just the active one, so no old animation runs on into the
    // bar's next use.
    for (const OrvanEngine::Ref<AnimatedSlider>& slider : {HeroSlider, OrdinarySlider, EliteSlider})
        if (slider)
            slider->StopAllCoroutines();
    m_Shown = false;
}

void FloatingHealthBar::SetShown(bool shown)
{
    m_Shown = shown;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = get_gameObject();
    // The groups hold what is drawn: the bar's own object stays active so LateUpdate keeps running.
    const OrvanEngine::Ref<OrvanEngine::GameObject>& group = m_Style == Style::Hero ? HeroGroup : m_Style == Style::Elite ? EliteGroup : OrdinaryGroup;
    // This is reached every frame, so the group is switched only when its state really differs.
    if (group && group->get_activeSelf() != shown)
        group->SetActive(shown);
}

// Goes through the conditions in turn and hides the bar at the first that fails; the bar is placed
// and shown only when all of them hold.
void FloatingHealthBar::LateUpdate()
{
    // The view is asked for every frame: a character whose view went (or never came) is not
    // read at all, so a character released without notice is never touched.
    const OrvanEngine::Ref<CharacterView> view = SceneViewManager::FindView(m_Character);
    // The order matters: the view tests come before IsDead and Health, so the evaluation stops
    // before reading a character that has no view. Writing the last test as not greater than zero
    // also hides a bar whose health is NaN.
    if (!m_Wanted || !m_Character || !view || !view->get_IsBound() || !view->get_gameObject()->get_activeInHierarchy() || m_Character->IsDead || !(m_Character->Health > 0))
    {
        SetShown(false);
        return;
    }
    // The manager, its scene camera and the camera itself can each be missing; every step passes
    // an empty reference on to the single check below.
    const SceneViewManager* manager = SceneViewManager::Current();
    const OrvanEngine::Ref<SceneCamera> scene = manager ? manager->get_SceneCamera() : OrvanEngine::Ref<SceneCamera>();
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = scene ? scene->get_Camera() : OrvanEngine::Ref<OrvanEngine::Camera>();
    if (!camera || !camera->get_enabled() || !m_Parent)
    {
        SetShown(false);
        return;
    }
    // The offset is added along the world axes, so the bar doesn't swing round when the model
    // turns.
    const OrvanEngine::Vector3 world =
        view->get_ModelRoot()->get_position() + OrvanEngine::Vector3(ViewLayout::barOffsetX, ViewLayout::barOffsetY, ViewLayout::barOffsetZ);
    // A point behind the camera still yields x and y, so z has to be positive before they are
    // used. The point is then converted into the parent's rectangle, which is why the result can
    // be set as a local position.
    const OrvanEngine::Vector3 screen = camera->WorldToScreenPoint(world);
    OrvanEngine::Vector2 local;
    if (!(screen.z > 0.0f) || !std::isfinite(screen.x) || !std::isfinite(screen.y) ||
        !OrvanEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Parent, OrvanEngine::Vector2(screen.x, screen.y), m_UiCamera, local))
    {
        SetShown(false);
        return;
    }
    const OrvanEngine::Vector3 place(local.x, local.y, 0.0f);
    // Moved only when it moved: a standing character's bar leaves the canvas alone.
    if (!(place == m_Placed))
    {
        get_transform()->set_localPosition(place);
        m_Placed = place;
    }
    SetShown(true);
}

OrvanEngine::Ref<FloatingHealthBars> FloatingHealthBars::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go =
        ResourceUtil::Exists(kCanvasPrefab) ? ResourceUtil::LoadCopy<OrvanEngine::GameObject>(kCanvasPrefab) : OrvanEngine::Ref<OrvanEngine::GameObject>();
    // A prefab that loads but lacks the component is treated like a missing one, and its copy is
    // destroyed so it isn't left in the scene.
    const OrvanEngine::Ref<FloatingHealthBars> bars = go ? go->GetComponent<FloatingHealthBars>() : OrvanEngine::Ref<FloatingHealthBars>();
    if (!bars)
    {
        LogError(std::string(kLogPrefix) + "no health-bar canvas at " + kCanvasPrefab);
        if (go)
            OrvanEngine::Object::Destroy(go);
        return nullptr;
    }
    go->set_name("HealthBars");
    if (parent)
        go->get_transform()->SetParent(parent, false);
    return bars;
}

void FloatingHealthBars::Awake()
{
    m_Root = GetComponent<OrvanEngine::RectTransform>();
    if (ResourceUtil::Exists(kBarPrefab))
        m_Prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(kBarPrefab);
    // Only logged: without the prefab TakeBar returns nothing, and AddBar then leaves the
    // character without a bar.
    if (!m_Prefab)
        LogError(std::string(kLogPrefix) + "no health-bar prefab at " + kBarPrefab);
}

void FloatingHealthBars::OnEnable()
{
    const OrvanEngine::Ref<FloatingHealthBars> self(this);
    IGameEvents* events = ServiceRegistry::get_Events();
    // Without the event service nothing is subscribed, and the next try comes only when the
    // component is enabled again.
    if (!events)
        return;
    // Each handler added here has its counterpart in OnDisable. A new event must go into both
    // lists, or its handler stays registered after the component is disabled.
    events->add_FloorEntered(GameEvent001Handler::Bind<&FloatingHealthBars::OnFloorEntered>(self));
    events->add_FloorExited(GameEvent004Handler::Bind<&FloatingHealthBars::OnFloorExited>(self));
    events->add_CharacterSpawned(GameEvent010Handler::Bind<&FloatingHealthBars::OnCharacterSpawned>(self));
    events->add_CharacterDespawning(GameEvent012Handler::Bind<&FloatingHealthBars::OnCharacterDespawning>(self));
    events->add_CharacterDied(GameEvent013Handler::Bind<&FloatingHealthBars::OnCharacterDied>(self));
    events->add_CharacterRevived(GameEvent014Handler::Bind<&FloatingHealthBars::OnCharacterRevived>(self));
    events->add_DamageDealt(GameEvent016Handler::Bind<&FloatingHealthBars::OnHit>(self));
    events->add_CharacterHealed(GameEvent023Handler::Bind<&FloatingHealthBars::OnHealed>(self));
    events->add_FloorPhaseChanging(GameEvent007Handler::Bind<&FloatingHealthBars::OnFloorPhaseChanging>(self));
    events->add_CharacterTargetChanged(GameEvent024Handler::Bind<&FloatingHealthBars::OnTargetChanged>(self));
}

// The handlers are bound afresh here, so removal depends on a binding of the same method and
// object matching the one that was added.
void FloatingHealthBars::OnDisable()
{
    const OrvanEngine::Ref<FloatingHealthBars> self(this);
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    events->remove_FloorEntered(GameEvent001Handler::Bind<&FloatingHealthBars::OnFloorEntered>(self));
    events->remove_FloorExited(GameEvent004Handler::Bind<&FloatingHealthBars::OnFloorExited>(self));
    events->remove_CharacterSpawned(GameEvent010Handler::Bind<&FloatingHealthBars::OnCharacterSpawned>(self));
    events->remove_CharacterDespawning(GameEvent012Handler::Bind<&FloatingHealthBars::OnCharacterDespawning>(self));
    events->remove_CharacterDied(GameEvent013Handler::Bind<&FloatingHealthBars::OnCharacterDied>(self));
    events->remove_CharacterRevived(GameEvent014Handler::Bind<&FloatingHealthBars::OnCharacterRevived>(self));
    events->remove_DamageDealt(GameEvent016Handler::Bind<&FloatingHealthBars::OnHit>(self));
    events->remove_CharacterHealed(GameEvent023Handler::Bind<&FloatingHealthBars::OnHealed>(self));
    events->remove_FloorPhaseChanging(GameEvent007Handler::Bind<&FloatingHealthBars::OnFloorPhaseChanging>(self));
    events->remove_CharacterTargetChanged(GameEvent024Handler::Bind<&FloatingHealthBars::OnTargetChanged>(self));
}

// Null is accepted and gives no bar, so callers can pass ActiveHero() or an event's character
// straight in. The pointer serves only as a key and isn't read through.
OrvanEngine::Ref<FloatingHealthBar> FloatingHealthBars::GetBar(const Character* character) const
{
    if (!character)
        return nullptr;
    const auto it = m_Bars.find(character);
    return it == m_Bars.end() ? OrvanEngine::Ref<FloatingHealthBar>() : it->second;
}

// Reuses the bar returned last and makes a new one only when the pool is empty.
OrvanEngine::Ref<FloatingHealthBar> FloatingHealthBars::TakeBar()
{
    while (!m_Pool.empty())
    {
        const OrvanEngine::Ref<FloatingHealthBar> bar = m_Pool.back();
        m_Pool.pop_back();
        // A pooled bar that no longer exists is dropped, and the loop tries the next one.
        if (bar)
            return bar;
    }
    if (!m_Prefab)
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(m_Prefab), "OrvanEngine.GameObject");
    const OrvanEngine::Ref<FloatingHealthBar> bar = go ? go->GetComponent<FloatingHealthBar>() : OrvanEngine::Ref<FloatingHealthBar>();
    if (!bar)
    {
        LogError(std::string(kLogPrefix) + kBarPrefab + " has no Game.FloatingHealthBar");
        if (go)
            OrvanEngine::Object::Destroy(go);
        return nullptr;
    }
    // The parent has to be set here, before AddBar calls Setup, which takes the bar's rectangle
    // space from it.
    go->get_transform()->SetParent(get_transform(), false);
    // Counts bars instantiated; taking one from the pool doesn't change it.
    ++m_Made;
    return bar;
}

// Safe to repeat for the same character: the bar it already has is set up again, so there is never
// a second one.
void FloatingHealthBars::AddBar(Character* character)
{
    if (!character)
        return;
    OrvanEngine::Ref<FloatingHealthBar> bar = GetBar(character);
    if (!bar)
    {
        bar = TakeBar();
        if (!bar)
            return;
        m_Bars[character] = bar;
    }
    // RemoveBar switches the whole object off, so a bar from the pool needs this before its
    // LateUpdate can run.
    bar->get_gameObject()->SetActive(true);
    // An overlay canvas maps screen points without a camera.
    bar->Setup(nullptr, character);
    // Must follow Setup, which marks the bar wanted for any character at all.
    bar->set_IsWanted(IsWanted(*character));
}

Character* FloatingHealthBars::ActiveHero()
{
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    // The index is checked at both ends: with three characters, 0 to 2 are valid, while -1 or 3
    // gives no hero.
    if (!player || player->activeCharacterIndex < 0 || static_cast<size_t>(player->activeCharacterIndex) >= player->characters.size())
        return nullptr;
    return player->characters[static_cast<size_t>(player->activeCharacterIndex)].get();
}

const Character* FloatingHealthBars::get_HeroTarget() const
{
    const Character* hero = ActiveHero();
    // A hero aiming at itself counts as having no target.
    return hero && hero->Target != hero ? hero->Target : nullptr;
}

// At most two bars are wanted at a time: the active hero's, by the phase flag, and its target's.
// The hero is tested first, so targeting itself doesn't bring its bar out early. Without an active
// hero no bar is wanted.
bool FloatingHealthBars::IsWanted(const Character& character) const
{
    const Character* hero = ActiveHero();
    if (&character == hero)
        return m_HeroShown;
    return hero && hero->Target == &character;
}

void FloatingHealthBars::OnFloorPhaseChanging(FloorPhase, FloorPhase next, float)
{
    // The hero's own bar comes with the fight and goes when the floor finishes or plays out.
    if (next == FloorPhase::Fight)
        m_HeroShown = true;
    else if (next == FloorPhase::Finish || next == FloorPhase::Outro)
        m_HeroShown = false;
    else
        return;
    // The flag is kept apart from the bar, so a hero bar made later in the fight, after a revive
    // for instance, picks it up through IsWanted.
    if (const OrvanEngine::Ref<FloatingHealthBar> bar = GetBar(ActiveHero()))
    {
        bar->set_IsWanted(m_HeroShown);
        bar->UpdateHealth(true);
    }
}

void FloatingHealthBars::OnTargetChanged(Character* character, Character* previous)
{
    Character* hero = ActiveHero();
    // Only the active hero's choice moves the bars; other characters changing target are ignored.
    if (!character || character != hero)
        return;
    // The target the hero let go of hides unless it is still the target (a new aim point
    // alone) or the hero itself; the new one shows its health at once.
    if (previous && previous != hero->Target && previous != hero)
        if (const OrvanEngine::Ref<FloatingHealthBar> bar = GetBar(previous))
            bar->set_IsWanted(false);
    // hero->Target is read as the new target, so the event has to arrive after the change. Going
    // from A to B hides A and shows B; going from A to A hides nothing and just refreshes A.
    if (hero->Target && hero->Target != hero)
        if (const OrvanEngine::Ref<FloatingHealthBar> bar = GetBar(hero->Target))
        {
            bar->set_IsWanted(true);
            bar->UpdateHealth(true);
        }
}

// Finds the bar by pointer value alone and never reads the character, and a character without a
// bar is simply ignored.
void FloatingHealthBars::RemoveBar(Character* character)
{
    const auto it = m_Bars.find(character);
    if (it == m_Bars.end())
        return;
    // Copied out first, because the erase destroys the map's own reference.
    const OrvanEngine::Ref<FloatingHealthBar> bar = it->second;
    m_Bars.erase(it);
    if (!bar)
        return;
    bar->Release();
    // Unlike SetShown, this turns off the bar's own object, so a pooled bar does no work per
    // frame.
    bar->get_gameObject()->SetActive(false);
    m_Pool.push_back(bar);
}

void FloatingHealthBars::RemoveFieldBars()
{
    // If no game model is found the party list stays empty, and every bar is removed.
    std::vector<const Character*> party;
    if (GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game()))
        for (const CharacterRef& c : model->characters)
            party.push_back(c.get());
    // Collected first and removed afterwards, since RemoveBar erases from m_Bars and would
    // invalidate the iterator of a loop still running over it.
    std::vector<Character*> gone;
    for (const auto& [character, bar] : m_Bars)
        if (std::find(party.begin(), party.end(), character) == party.end())
            gone.push_back(const_cast<Character*>(character));
    for (Character* c : gone)
        RemoveBar(c);
}

void FloatingHealthBars::OnCharacterSpawned(Character* character) { AddBar(character); }

void FloatingHealthBars::OnCharacterDespawning(Character* character) { RemoveBar(character); }

void FloatingHealthBars::OnCharacterDied(Character* character, Character*, bool, SkillKind)
{
    // A fallen character's bar goes at once; a revive brings one back.
    RemoveBar(character);
}

void FloatingHealthBars::OnCharacterRevived(Character* character)
{
    if (!character)
        return;
    // Death normally took the bar away, so a revive usually adds one. If a bar is still there it
    // jumps to the new health without an animation.
    if (const OrvanEngine::Ref<FloatingHealthBar> bar = GetBar(character))
        bar->UpdateHealth(true);
    else
        AddBar(character);
}

void FloatingHealthBars::OnHit(Character*, Character* target, OrvanEngine::Vector3, double, bool, bool, bool, HitKind, SkillKind, HitSource)
{
    // A hit changes health in view, so the slider is animated; a target without a bar is skipped.
    if (const OrvanEngine::Ref<FloatingHealthBar> bar = GetBar(target))
        bar->UpdateHealth(false);
}

void FloatingHealthBars::OnHealed(Character* character, double, bool)
{
    if (const OrvanEngine::Ref<FloatingHealthBar> bar = GetBar(character))
        bar->UpdateHealth(false);
}

void FloatingHealthBars::OnFloorEntered(FloorState* floor)
{
    // Whoever stands on the floor without a bar (placed before the bars listened) gets one.
    std::vector<Character*> present;
    // Party and floor characters go into one list, and one may be in both. The GetBar test below
    // then finds the bar added the first time, so nobody is set up twice, and bars already in use
    // aren't reset.
    if (GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game()))
        for (const CharacterRef& c : model->characters)
            present.push_back(c.get());
    if (floor && floor->battlefield)
        for (const CharacterRef& c : floor->battlefield->characters)
            present.push_back(c.get());
    for (Character* c : present)
        if (c && !c->IsDead && !GetBar(c))
            AddBar(c);
}

void FloatingHealthBars::OnFloorExited(FloorState* floor)
{
    // The next floor starts without its fight: the hero's bar waits for it.
    m_HeroShown = false;
    if (const OrvanEngine::Ref<FloatingHealthBar> bar = GetBar(ActiveHero()))
        bar->set_IsWanted(false);
    // A floor kept for a return keeps its bars; otherwise everyone but the party leaves with
    // it, some without their removal event (those still waiting to be taken off).
    if (floor && floor->keep != 0)
        return;
    // Reached for a floor that isn't kept, and also when no floor is given.
    RemoveFieldBars();
}

void FloatingHealthBars::LogBars() const
{
    int32_t shown = 0;
    // An entry whose bar no longer exists counts towards the total but not as shown.
    for (const auto& [character, bar] : m_Bars)
        shown += bar && bar->get_IsShown() ? 1 : 0;
    const Character* target = get_HeroTarget();
    const OrvanEngine::Ref<CharacterView> targetView = SceneViewManager::FindView(target);
    // The target reads "none" both when the hero has no target and when the target has no view.
    Log(std::string(kLogPrefix) + std::to_string(m_Bars.size()) + " bars, " + std::to_string(shown) + " shown, " + std::to_string(m_Pool.size()) +
        " pooled, hero's target " + (targetView ? targetView->get_CharacterName() : std::string("none")));
}
} // namespace Game

#pragma once
// The bridge between the gameplay characters and what the scene shows: each character
// placed on a floor gets one view (its model) from a pool, kept on its mover and given
// back when the character goes; the manager also makes and keeps the scene camera
// that films every floor. Made once by the menu-side set-up, kept for the run.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Presentation/Effects/RewardIndicator.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/CharacterViewFactory.h"
#include "ScriptApi/Coroutine.h"
#include "Game/Hud/CharacterViews/SpeechBubbles.h"
#include "Game/Presentation/SceneViews/FloatingHealthBar.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class Character;
class CharacterPrototype;
class CharacterView;
class FloorState;
class SceneCamera;
class FloatingHealthBars;
class Reward;
class WeightedTable;

class SceneViewManager : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "SceneViews";
    static constexpr const char* kCameraPrefab = "Prefabs/SceneCamera";
    static constexpr const char* kModelFolder = "Characters/";
    static constexpr const char* kViewPrefix = "View ";
    static constexpr const char* kLogPrefix = "Scene views: ";
    // Spawned views start at this share of their size and grow to it over this many seconds.
    static constexpr float kSpawnScale = 0.5f;
    static constexpr float kGrowSeconds = 0.5f;

    static OrvanEngine::Ref<SceneViewManager> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
    // The manager of the menu-side registry; none before the set-up made it.
    static SceneViewManager* Current();
    // The view of a character through the current manager; none without one.
    static OrvanEngine::Ref<CharacterView> FindView(const Character* character);

    void Awake();
    void OnEnable();
    void OnDisable();
    void LateUpdate();
    void OnApplicationQuit();

    OrvanEngine::Ref<CharacterView> GetCharacterView(const Character* character) const;
    OrvanEngine::Ref<SceneCamera> get_SceneCamera() const { return m_SceneCamera; }
    // Worlds without the camera's prefab give the manager their own camera.
    void set_SceneCameraForTest(const OrvanEngine::Ref<SceneCamera>& camera) { m_SceneCamera = camera; }
    OrvanEngine::Ref<FloatingHealthBars> get_HealthBars() const { return m_HealthBars; }
    OrvanEngine::Ref<Hud::SpeechBubblePresenter> get_SpeechBubbles() const { return m_SpeechBubbles; }
    void set_HealthBars(const OrvanEngine::Ref<FloatingHealthBars>& bars) { m_HealthBars = bars; }
    bool get_IsReady() const { return m_IsReady; }
    OrvanEngine::Ref<CharacterView> get_CurrentCharacterView() const { return m_CurrentCharacterView; }
    int32_t get_ViewCount() const { return static_cast<int32_t>(m_Views.size()); }
    OrvanEngine::Ref<CharacterView> GetViewAt(int32_t index) const
    {
        return index >= 0 && index < get_ViewCount() ? m_Views[static_cast<size_t>(index)] : OrvanEngine::Ref<CharacterView>();
    }
    // Where a hit on the character shows: the near side of its model as the scene camera
    // sees it; without a drawn view, a metre above the given point.
    static OrvanEngine::Vector3 VisibleHitPoint(const Character* target, OrvanEngine::Vector3 fallback);
    static constexpr float kHitMargin = 0.1f;
    // The model path of a character's view ("Characters/<asset>"). A companion's table names
    // no asset: its own model ("Characters/<id>") where one exists. Empty otherwise.
    static std::string ModelKey(const Character& character);
    static std::string ModelKeyOf(const CharacterPrototype& prototype);

    // Event handlers.
    void ShowAllViews(FloorState* floor);
    void PrepareFloor(FloorState* floor);
    void ReleaseFloorPool(FloorState* floor);
    void ShowCharacter(Character* character);
    void RemoveView(Character* character);
    void ShowView(Character* character);
    void OnCharacterDefeated(Character* character, Character* other, bool flag, SkillKind kind);
    // A reward dropped in the scene rises there as an indicator, unless it dropped at the origin
    // (a catch-up off the field).
    void OnRewardDropped(WeightedTable* table, OrvanEngine::Vector3 position, Reward* reward);
    // An indicator of the reward's kind (none for kind 0) flying to the HUD's place for its type.
    void SpawnRewardIndicator(const Reward& reward, const OrvanEngine::Ref<OrvanEngine::Sprite>& icon, float x, float y, float z);
    // Taken from the menu side's indicator pool, placed 0.3 above the point, one routine started;
    // given back once idle. Callers keep no handle.
    OrvanEngine::Ref<RewardIndicator> SpawnIndicator(std::shared_ptr<Reward> reward, int32_t kind, std::shared_ptr<IRewardTarget> target, bool currency,
                                                     const OrvanEngine::Ref<OrvanEngine::Sprite>& icon, float x, float y, float z);
    static constexpr float kIndicatorLift = 0.3f;
    void Update();
    // Idle indicators go back to their pool (a destroyed one is only forgotten).
    void ReleaseIdleIndicators();
    bool get_IsIdle() const { return m_Indicators.empty(); }
    const std::vector<OrvanEngine::Ref<RewardIndicator>>& get_Indicators() const { return m_Indicators; }
    // An ability's execution: its user's view hops for the hopping kinds.
    void OnActionExecuted(Character* character, SkillKind kind, AnyObject record);
    static bool IsHoppingKind(SkillKind kind);
    // The hit character's view flashes.
    void OnHit(Character* source, Character* target, OrvanEngine::Vector3 position, double amount, bool first, bool second, bool third, HitKind kind,
               SkillKind ability, HitSource hitSource);

    // The prototype names a floor can show, in order, each once: its two categories' spawn
    // tables, then its own entries.
    static std::vector<std::string> CollectFloorPrototypes(const FloorState& floor);
    // Draws every mesh of the prototype's model once with pass 0 of its material, so the
    // shaders are ready before the model first shows; the view goes to the spare views.
    // Returns the meshes drawn; -1 for a name the registry does not hold (an error, skipped).
    int32_t WarmUpPrototype(const std::string& name);
    int32_t get_WarmedMeshes() const { return m_WarmedMeshes; }

    // The "views" lines: the views, the rig, its target, readiness and live effects;
    // then the camera's pose and each view's place. Also a message the object answers: a
    // plugin message sent a refresh before a screenshot logs the pose that frame draws.
    void LogViews() const;
    // "the view factory made N views, prefab lookups KEY n ...": one lookup per key while its prefab is kept.
    std::string DescribeViewFactory() const;
    CharacterViewFactory& get_ViewFactory();
    static void RegisterConsoleWord();

    // A walk ordered from the scene (a tap on the ground): while the floor is fought
    // (phase 4) the active hero gets the point as its move target; otherwise nothing.
    // The current manager, if any, then watches the walk and logs where it ended.
    static bool OrderHeroMove(float x, float y, float z);
    // The ordered point a hero is walking to; false when no walk is watched.
    bool GetOrderedMove(OrvanEngine::Vector3& point) const;

private:
    OrvanEngine::Ref<CharacterView> AcquireView(Character& character);
    OrvanEngine::Ref<CharacterView> TakeSpareView(const std::string& key);
    // Ends by setting ready; on tier 1 one prototype a frame.
    static OrvanEngine::Enumerator Prewarm(OrvanEngine::Ref<SceneViewManager> self, std::vector<std::string> names, bool resumed);
    void ReleaseView(const OrvanEngine::Ref<CharacterView>& view);
    void UnregisterView(const OrvanEngine::Ref<CharacterView>& view);

    std::vector<OrvanEngine::Ref<CharacterView>> m_Views;
    // The frame's status effects and what they follow, gathered once for every view.
    std::vector<std::pair<OrvanEngine::Ref<OrvanEngine::Transform>, int32_t>> m_StatusTargets;
    std::unordered_map<const Character*, OrvanEngine::Ref<CharacterView>> m_ViewsByCharacter;
    // Views given back, by model path.
    std::map<std::string, std::vector<OrvanEngine::Ref<CharacterView>>> m_Pool;
    // Makes and recycles the views, one prefab per model key; made at the first view.
    std::unique_ptr<CharacterViewFactory> m_ViewFactory;
    std::string BarText(const Character* character) const;
    static std::string ShadowText(const CharacterView& view);
    // " size S of T" while the view's buffs size it (T not 1); else nothing.
    static std::string SizeText(const CharacterView& view);
    static std::string StatusFlashText(CharacterView::FlashState state);

    OrvanEngine::Ref<SceneCamera> m_SceneCamera;
    OrvanEngine::Ref<FloatingHealthBars> m_HealthBars;
    OrvanEngine::Ref<Hud::SpeechBubblePresenter> m_SpeechBubbles;
    // Indicators handed out and not yet given back.
    std::vector<OrvanEngine::Ref<RewardIndicator>> m_Indicators;
    OrvanEngine::Ref<CharacterView> m_CurrentCharacterView;
    bool m_IsReady = false;
    int32_t m_Made = 0;
    int32_t m_WarmedMeshes = 0;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Prewarm;
    // The hero of the watched walk and its point (the hero is compared, never followed).
    void WatchOrderedMove();
    const Character* m_OrderedHero = nullptr;
    OrvanEngine::Vector3 m_OrderedPoint{};
};

void RegisterSceneViewClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

#pragma once
// Shows the game's particle effects in the scene: strikes where blows land, arrivals, a
// hero's defeat, projectiles' trails and impacts, effects that follow a character. It
// owns no gameplay: it answers the game's events, decides kind, place, size and length,
// and plays pooled instances through its tracker. The floor's own pool lives from the
// floor's entry to its exit (a floor kept for a return keeps it). Made once by the
// menu-side set-up (Ui::ServiceRegistry, UiService::Effects) and kept for the run.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Presentation/Effects/ActionEffects.h"
#include "Game/Presentation/Effects/BuffVisuals.h"
#include "Game/Presentation/Effects/EffectKind.h"
#include "Game/Presentation/Effects/EffectPalette.h"
#include "Game/Presentation/Effects/EffectTable.h"
#include "Game/Presentation/Effects/EffectInstanceTracker.h"
#include "Game/Presentation/Effects/ScenePopup.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class AreaEffect;
class Buff;
class Character;
class Player;
class FloorState;
class ItemStack;
class Projectile;

// A character as the target of an effect played by id: its place, and its view's model
// root as the anchor (none without a view).
class CharacterEffectTarget final : public EffectPlayTarget
{
public:
    explicit CharacterEffectTarget(const Character& character) : m_Character(character) {}
    OrvanEngine::Vector3 GetEffectPosition() const override;
    OrvanEngine::Ref<OrvanEngine::Transform> GetEffectAnchor() const override;

private:
    const Character& m_Character;
};

class EffectsManager : public OrvanEngine::MonoBehaviour, public IActionEffectPlayer, public IEffectSpawner
{
public:
    static constexpr const char* kObjectName = "Effects";
    static constexpr const char* kLogPrefix = "Effects: ";
    // Reaction values of the game's events.
    static constexpr int32_t kEliteReason = 28;
    static constexpr int32_t kGolemPrototype = 7;
    // The bonus group whose kind colours a timed follower's aura and picks its mark.
    static constexpr int32_t kLookGroup = 14;
    static constexpr float kFront = 1.75f;
    // The effect table's arrival puff, played where a character lands.
    static constexpr int32_t kArrivalEffect = 76;

    static OrvanEngine::Ref<EffectsManager> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
    // The manager of the menu-side registry; none before the set-up made it.
    static EffectsManager* Current();

    void Awake();
    void OnEnable();
    void OnDisable();
    void LateUpdate();
    // Every instance, tracked or pooled, goes with the manager.
    void OnDestroy();

    // The colour, when given, is the main system's start colour.
    OrvanEngine::Ref<ParticleEffect> PlayAt(int32_t kind, int32_t option, const OrvanEngine::Color* colour, float x, float y, float z, float duration = -1,
                                            float scale = 1);
    OrvanEngine::Ref<ParticleEffect> PlayOn(const OrvanEngine::Ref<OrvanEngine::Transform>& target, int32_t kind, const OrvanEngine::Color* colour, int32_t option,
                                            float duration, float scale, float factor);
    // The kind named by the object's name; a name that is no kind plays nothing and warns.
    OrvanEngine::Ref<ParticleEffect> PlayNamed(const OrvanEngine::Ref<OrvanEngine::GameObject>& named, int32_t option, float x, float y, float z, float duration,
                                               float scale);
    // An effect by id, as the effect table's entry says; true when an instance played. The
    // instance is known by its id until the tracker gives it back, which is logged.
    bool PlayEffect(const EffectPlayTarget& target, int32_t id, float duration);
    int32_t get_PlayedByIdCount() const { return static_cast<int32_t>(m_PlayedById.size()); }
    const EffectTable& get_EffectTable() const { return m_EffectTable; }
    // In place of the table read at the wake.
    void SetEffectEntries(const std::vector<EffectEntry>& entries) { m_EffectTable = EffectTable(this, entries); }
    void SpawnAt(int32_t kind, int32_t option, OrvanEngine::Vector3 position, float duration, float scale) override;
    void SpawnAttached(const OrvanEngine::Ref<OrvanEngine::Transform>& anchor, int32_t kind, bool attachFlag, float duration, float scale, float factor) override;
    OrvanEngine::Ref<ParticleEffect> FindOn(const Character* character, int32_t kind) const;
    // The first of the kind following the character that is not fading out.
    OrvanEngine::Ref<ParticleEffect> FindLiveOn(const Character* character, int32_t kind) const;
    bool HasOn(const Character* character, int32_t kind) const;
    void StopOn(const Character* character, int32_t kind);
    void StopEffect(const OrvanEngine::Ref<ParticleEffect>& effect);
    static bool IsSharedKind(int32_t kind) { return EffectKinds::IsShared(kind); }
    // The pool table's sizes of the shared kinds: what the menu side's particle pool makes ahead.
    static EffectInstanceTracker::KeySizes SharedPoolSizes();
    // Effects following the character go to the hidden layer or back to their own.
    void SetCharacterEffectsVisible(const Character* character, bool visible);
    void LoadFloorEffects();
    void UnloadFloorEffects();

    // A scene popup of the prefab from the popup pool, at a place or following a target; none
    // (with a warning) while no floor's effects are loaded or without a prefab.
    OrvanEngine::Ref<ScenePopup> PlayPopupAt(const OrvanEngine::Ref<OrvanEngine::GameObject>& key, float x, float y, float z);
    OrvanEngine::Ref<ScenePopup> PlayPopupOn(const OrvanEngine::Ref<OrvanEngine::Transform>& target, const OrvanEngine::Ref<OrvanEngine::GameObject>& key);
    // A finished popup (menu event 27) goes back to the pool under its key; anything else, or
    // a popup with no pool to go to, is left alone with a warning.
    void ReleasePopup(AnyObject popup);
    ScenePopupPool* get_PopupPool() const { return m_Popups.get(); }
    // Popups played and given back since the manager woke, for the "views" lines.
    int32_t get_PopupsPlayed() const { return m_PopupsPlayed; }
    int32_t get_PopupsReleased() const { return m_PopupsReleased; }

    // Event handlers.
    void LoadOnFloorEvent(FloorState* floor);
    void UnloadOnFloorEvent(FloorState* floor);
    void PlayStrikeEffect(Character* character, OrvanEngine::Vector3 position, bool flag);
    void OnCharacterDefeated(Character* character, Character* other, bool flag, SkillKind reason);
    // A fallen enemy's kill splash, rationed by the splash settings: event 31 says whether it may show.
    void JudgeKillSplash(Character& character);
    void PlayArrivalEffect(Character* character);
    void PlayReadyEffects(Character* character);
    void PlayCharacterBurst(Character* character);
    void RefreshIndicatorsOf(Character* character, ItemStack* equipped, ItemStack* unequipped);
    // A timed character's aura length: to a second before its expiry; -1 without one.
    static float AuraSeconds(float expiry, float now);
    void PlayProjectileTrail(Projectile* projectile);
    void PlayProjectileImpact(Projectile* projectile, AnyObject collider);
    // A burst where a reward's icon leaves the world for the HUD, on the menu camera's layer,
    // kScreenPointDepth in front of it (where the icons fly).
    void PlayScreenPointEffect(OrvanEngine::Vector2 point);
    static constexpr float kScreenPointDepth = 60.0f;
    // A buff's effect on its character's model while the buff lasts (the buff effects
    // table names its id, the effect table plays it), and the status indicators of the
    // character and the buff's caster.
    void ShowBuffEffect(Character* character, Buff* buff);
    void StopBuffEffect(Character* character, Buff* buff);
    void RefreshBuffIndicators(Character* character, Buff* buff);
    void ExtendBuffEffect(Character* character, Buff* buff);

    // An ability's moments: as it executes (event 28), as it strikes (29) and as it ends (30),
    // the kind's effect at, on or in front of its user (the use's record gives the count).
    void PlayKindEffect(Character* character, SkillKind kind, AnyObject record);
    void PlayActionKindEffect(Character* character, SkillKind kind, AnyObject record);
    void PlayFrontKindEffect(Character* character, SkillKind kind, AnyObject record);
    // Where a moment's effect goes: at the user, on it, on the record's target, 1.75 in front
    // of it, or 2 in front of its body.
    enum class Place : int32_t
    {
        At,
        On,
        OnTarget,
        Front,
        BodyFront,
    };
    struct MomentEffect
    {
        int32_t kind = 0;
        Place place = Place::At;
        float scale = 1;
    };
    // The effect of an ability kind at moment 28, 29 or 30 (kind 0: none).
    static MomentEffect MomentEffectOf(int32_t moment, int32_t abilityKind, bool companion, int32_t count);
    // A held character wears a marker while held (event 87); a halted one while the halt
    // lasts (event 88, the status watcher's effect).
    void ToggleFlagEffect(Character* character);
    void ToggleConditionEffect(Character* character);
    // A kill run of a mode run bursts on the active character (event 57).
    void PlayActiveCharacterRunEffect(Player* player, int32_t count);
    // An area object of kind 4 glows where it lies for as long as it lasts (event 100).
    void PlayAreaObjectEffect(AreaEffect* area);
    // An action's start (event 27): the action effect table's rows of its kind.
    void PlayActionStartEffect(Character* character, SkillKind kind, float amount, AnyObject record);
    void PlayActionRowOn(Character& character, int32_t kind, float duration) override;
    void PlayActionRowAt(Character& character, int32_t kind, float duration) override;
    ActionEffectTable& get_ActionEffects() { return m_ActionEffects; }

    // Indicators are not timed: each refresh shows or stops each kind the character's
    // bonuses and buffs call for (heroes and elites only). Showing a shown one does nothing.
    void RefreshIndicators(Character* character);
    void SetIndicator(Character* character, int32_t kind, bool show);
    static float IndicatorScale(int32_t kind, const Character& character);
    // How far above its feet a character's body effects go: 3 for an elite, 1.5 for any other.
    static float BodyHeight(const Character& character);
    // 1, or for an elite 1.5 (prototype 5) or 1.75, times 1.05 for the first elite kind.
    static float CharacterEffectScale(const Character& character);

    // A long-lived effect on the scene camera's anchor; the kind outlives floors, the
    // instance is played at a floor's load and stopped at its unload.
    void SetAmbientEffect(int32_t kind);
    void ClearAmbientEffect() { SetAmbientEffect(0); }
    int32_t get_AmbientKind() const { return m_AmbientKind; }
    // The kind a floor's environment preset text names as its ambient effect ("AmbientEffect"); 0 for none.
    static int32_t AmbientKindOfPreset(const std::string& text);
    // The playing instance on the camera's anchor; none between floors.
    OrvanEngine::Ref<ParticleEffect> get_Ambient() const;
    BuffVisuals& get_BuffVisuals() { return m_BuffVisuals; }
    const EffectColorPalette& get_Palette() const { return m_Palette; }
    const SharedViewSettings& get_ViewSettings() const { return m_ViewSettings; }
    void set_ViewSettings(const SharedViewSettings& settings) { m_ViewSettings = settings; }
    // The manager's settings, or the defaults without a manager.
    static const SharedViewSettings& CurrentViewSettings();
    void set_Palette(const EffectColorPalette& palette) { m_Palette = palette; }
    // The kinds whose live instance flashes the view it follows in the second and third status colour.
    const EffectConfig::Kinds& get_StatusKinds() const { return m_StatusKinds; }
    void set_StatusKinds(const EffectConfig::Kinds& kinds) { m_StatusKinds = kinds; }
    // Each playing effect of a status kind (not fading out) with the transform it follows and its flash
    // state (2 for the first kind, 3 for the second), in one pass over the tracked effects.
    void CollectStatusTargets(std::vector<std::pair<OrvanEngine::Ref<OrvanEngine::Transform>, int32_t>>& out) const;
    // The aura colour of a timed follower by its kind of bonus group 14; none for other kinds.
    static const OrvanEngine::Color* AuraColour(const EffectColorPalette& palette, int32_t groupKind);

    // The kinds a projectile type launches with and ends with (0: none).
    static int32_t ProjectileLaunchKind(int32_t type);
    static int32_t ProjectileEndKind(int32_t type);
    // The strike of a character: 135 to 138 for the active hero (pick 0 to 3), 2 for any
    // other non-ally, 8 for a companion and 140 for another ally.
    static int32_t StrikeKind(bool activeHero, bool ally, bool companion, int32_t pick);

    EffectInstanceTracker* get_Tracker() { return m_Tracker.get(); }
    // Effects of the tracker, for the "views" lines.
    int32_t get_LiveCount() const { return m_Tracker ? m_Tracker->get_Count() : 0; }
    void LogEffects() const;

private:
    bool Follows(const ParticleEffect& effect, const Character* character) const;
    void PlayMoment(int32_t moment, Character* character, SkillKind kind, AnyObject record);
    int32_t NextPick();
    void RefreshAmbientEffect();
    int32_t AmbientKindOfFloor(const FloorState* floor);
    void StopAmbientEffect();
    // The anchor moved to the scene camera's ambient point, where it has one.
    void PlaceAmbientAnchor(const OrvanEngine::Ref<OrvanEngine::Transform>& anchor);
    OrvanEngine::Ref<OrvanEngine::Transform> AmbientAnchor() const;

    BuffVisuals m_BuffVisuals;
    EffectTable m_EffectTable;
    ActionEffectTable m_ActionEffects;
    EffectColorPalette m_Palette;
    SharedViewSettings m_ViewSettings;
    EffectConfig::Kinds m_StatusKinds;
    int32_t m_AmbientKind = 0;
    // Each preset's ambient kind, read once.
    std::map<std::string, int32_t> m_PresetAmbient;
    // The kind of the instance played on the anchor (0: none playing).
    int32_t m_AmbientPlaying = 0;

    // The kind of the effect the buff's row names (0: none, or no entry for its id).
    int32_t BuffEffectKind(const Buff& buff) const;
    // Through the effect table, on the character's view; false without a view or an instance.
    bool PlayBuffEffect(Character& character, const BuffVisuals::Match& match, float seconds);
    // Applied by the spawner to what the table plays, set only for the length of one play.
    float m_SpawnScale = 1.0f, m_SpawnFactor = 1.0f;

    // An instance an id played, forgotten as the tracker gives it back.
    void OnEffectReleased(const OrvanEngine::Ref<ParticleEffect>& effect);
    struct PlayedById
    {
        OrvanEngine::Ref<ParticleEffect> instance;
        int32_t id = 0;
    };
    std::vector<PlayedById> m_PlayedById;
    // What the last SpawnAt or SpawnAttached played (none when it played nothing).
    OrvanEngine::Ref<ParticleEffect> m_LastSpawned;

    OrvanEngine::Ref<ScenePopup> TakePopup(const OrvanEngine::Ref<OrvanEngine::GameObject>& key);
    std::shared_ptr<ScenePopupPool> m_Popups;
    int32_t m_PopupsPlayed = 0, m_PopupsReleased = 0;

    std::unique_ptr<EffectInstanceTracker> m_Tracker;
    // The shared kinds' pool is the menu side's (its particle pool); only one made here, without it, goes with the manager.
    bool m_OwnsSharedPool = false;
    // Reused by the passes over the following instances.
    std::vector<OrvanEngine::Ref<ParticleEffect>> m_Following;
    uint32_t m_Draw = 0x9e3779b9u;
};

// Whether the character is on the heroes' side as the effects read it (companions are).
bool IsAllyForEffects(const Character& character);

void RegisterEffectsManagerClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

#pragma once
// Health bars over the fighters. A FloatingHealthBar shows one character's health as a
// slider in one of three styles (hero, ordinary, elite) and follows that character's
// model on screen every frame; it hides itself while the character has no view, its
// view is hidden, the character is down or the point is behind the camera. The bars
// live on their own overlay canvas under the HUD's (FloatingHealthBars, made by the
// scene view manager), which binds one pooled bar to each character of the floor and
// refreshes it on the gameplay events that change health. Of those bars only the active
// hero's (while the floor fights) and its current target's are wanted on screen; the
// rest wait hidden until the hero picks them. Nothing here allocates on a steady frame:
// a bar moves its rectangle and, only when health changes, its slider.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Character;
class CharacterView;
class FloorState;

// Fixed layout values of the floating bars.
struct ViewLayout
{
    // Seconds a bar takes to fall to a lower health, and to rise to a higher one.
    static constexpr float barFallSeconds = 0.3f;
    static constexpr float barRiseSeconds = 0.15f;
    // The bar's point above the model's root, in world units.
    static constexpr float barOffsetX = 0.0f;
    static constexpr float barOffsetY = 2.2f;
    static constexpr float barOffsetZ = 0.0f;
    static constexpr int32_t barEasing = 5;
};

class FloatingHealthBar : public OrvanEngine::MonoBehaviour
{
public:
    enum class Style : int32_t
    {
        Hero = 0,
        Ordinary = 1,
        Elite = 2,
    };

    OrvanEngine::Ref<OrvanEngine::GameObject> HeroGroup;
    OrvanEngine::Ref<OrvanEngine::GameObject> OrdinaryGroup;
    OrvanEngine::Ref<OrvanEngine::GameObject> EliteGroup;
    OrvanEngine::Ref<AnimatedSlider> HeroSlider;
    OrvanEngine::Ref<AnimatedSlider> OrdinarySlider;
    OrvanEngine::Ref<AnimatedSlider> EliteSlider;

    void Awake();
    void LateUpdate();

    // Binds the bar to the character, wants it shown and shows its health at once; uiCamera is the
    // canvas's camera (none for an overlay canvas).
    void Setup(const OrvanEngine::Ref<OrvanEngine::Camera>& uiCamera, Character* character);
    // Shows the character's health, at once or eased from the shown value.
    void UpdateHealth(bool immediate);
    // Forgets the character before the bar goes back to its pool.
    void Release();

    Character* get_Character() const { return m_Character; }
    Style get_Style() const { return m_Style; }
    OrvanEngine::Ref<AnimatedSlider> get_ActiveSlider() const { return m_ActiveSlider; }
    OrvanEngine::Ref<OrvanEngine::RectTransform> get_RectTransform() const { return m_Rect; }
    void set_RectTransform(const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect) { m_Rect = rect; }
    // Whether the last frame placed the bar on screen.
    bool get_IsShown() const { return m_Shown; }
    // Whether its owner wants it on screen (it still hides without a view, when down or off screen).
    bool get_IsWanted() const { return m_Wanted; }
    void set_IsWanted(bool wanted) { m_Wanted = wanted; }

    // Health over maximum health, clamped to [0, 1]; 0 for a maximum that is not a
    // positive number or a health that is not a number.
    static float HealthRatio(Character& character);
    // Heroes take the hero style even when elite; then elites; everyone else is ordinary.
    static Style StyleOf(const Character& character);
    static bool IsElite(const Character& character);

private:
    void SetShown(bool shown);

    OrvanEngine::Ref<OrvanEngine::Camera> m_UiCamera;
    OrvanEngine::Ref<AnimatedSlider> m_ActiveSlider;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Parent;
    Character* m_Character = nullptr;
    Style m_Style = Style::Ordinary;
    bool m_Shown = false;
    bool m_Wanted = false;
    OrvanEngine::Vector3 m_Placed{};
};

// The canvas the bars live on and the owner that binds them: one bar per character of
// the floor, taken from its pool as the character arrives and given back as it goes,
// when the floor is left, or when it falls. It wants the active hero's bar shown from
// the fight phase until the floor finishes or plays its outro, and the bar of whoever
// the active hero targets; a bar the hero stops targeting hides again.
class FloatingHealthBars : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kCanvasPrefab = "Prefabs/HealthBars";
    static constexpr const char* kBarPrefab = "Prefabs/FloatingHealthBar";
    static constexpr const char* kLogPrefix = "Health bars: ";

    // The canvas from its prefab under the parent; none (logged) without the prefab.
    static OrvanEngine::Ref<FloatingHealthBars> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);

    void Awake();
    void OnEnable();
    void OnDisable();

    // The bar of a character; none without one.
    OrvanEngine::Ref<FloatingHealthBar> GetBar(const Character* character) const;
    int32_t get_BarCount() const { return static_cast<int32_t>(m_Bars.size()); }
    int32_t get_PooledCount() const { return static_cast<int32_t>(m_Pool.size()); }
    // Bars ever made from the prefab (the pool's misses).
    int32_t get_MadeCount() const { return m_Made; }
    // The bars and each shown bar's place and fill, for the "views" console word.
    void LogBars() const;

    // The bar every new bar is copied from (the prefab loaded in Awake, or one made in place).
    void set_Prefab(const OrvanEngine::Ref<OrvanEngine::GameObject>& prefab) { m_Prefab = prefab; }
    void AddBar(Character* character);
    void RemoveBar(Character* character);
    // Every bar whose character is not in the party goes back to the pool.
    void RemoveFieldBars();

    // Event handlers.
    void OnCharacterSpawned(Character* character);
    void OnCharacterDespawning(Character* character);
    void OnCharacterDied(Character* character, Character* other, bool flag, SkillKind kind);
    void OnCharacterRevived(Character* character);
    void OnHit(Character* source, Character* target, OrvanEngine::Vector3 position, double amount, bool first, bool second, bool third, HitKind kind,
               SkillKind ability, HitSource hitSource);
    void OnHealed(Character* character, double amount, bool quiet);
    void OnFloorEntered(FloorState* floor);
    void OnFloorExited(FloorState* floor);
    void OnFloorPhaseChanging(FloorPhase current, FloorPhase next, float seconds);
    void OnTargetChanged(Character* character, Character* previous);

    // Whether the character's bar belongs on screen by the rule above.
    bool IsWanted(const Character& character) const;
    bool get_HeroShown() const { return m_HeroShown; }
    // The character the active hero targets whose bar is wanted; none without one.
    const Character* get_HeroTarget() const;

private:
    OrvanEngine::Ref<FloatingHealthBar> TakeBar();
    static Character* ActiveHero();

    std::unordered_map<const Character*, OrvanEngine::Ref<FloatingHealthBar>> m_Bars;
    std::vector<OrvanEngine::Ref<FloatingHealthBar>> m_Pool;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Prefab;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Root;
    int32_t m_Made = 0;
    bool m_HeroShown = false;
};
} // namespace Game

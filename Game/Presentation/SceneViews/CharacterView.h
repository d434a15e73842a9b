#pragma once
// What a character looks like in the scene: the model of its prototype's first asset
// name ("Characters/<name>"), its own object beside the pooled body. The scene view
// manager binds it to a character, keeps it on the character's mover and gives it back
// to its pool when the character goes. The view holds the mover as an engine
// reference and compares the character only by address, so a character released
// without notice leaves a view that hides itself instead of reading freed memory.
#include <string>
#include <vector>

#include "Game/Presentation/SceneViews/BlobShadow.h"
#include "Game/Events/GameEventList.h"
#include "Game/Presentation/SceneViews/EquipmentVisuals.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class Buff;
class Character;
class CharacterMover;
class ItemStack;

class CharacterView : public OrvanEngine::MonoBehaviour
{
public:
    // Binds the view: the character, its mover and the pool key (its model path).
    void Setup(Character* character, bool preview);
    void Unbind();
    Character* get_Character() const { return m_Character; }
    // The bound character's name as it was at the binding.
    const std::string& get_CharacterName() const { return m_CharacterName; }
    const std::string& get_ModelKey() const { return m_ModelKey; }
    void set_ModelKey(std::string key) { m_ModelKey = std::move(key); }
    bool get_IsPreview() const { return m_Preview; }
    // The view kind it was made for (its prototype's number); 0 for the floor's views.
    int32_t get_Kind() const { return m_Kind; }
    // The preview camera frames a model by its view kind.
    int32_t get_FramingKey() const { return m_Kind; }
    void set_Kind(int32_t kind) { m_Kind = kind; }
    OrvanEngine::Ref<OrvanEngine::Transform> get_ModelRoot() { return get_transform(); }
    // The flat shadow under the model (from its prefab); none without the prefab.
    OrvanEngine::Ref<BlobShadow> get_BlobShadow() const { return m_BlobShadow; }
    // The world box around the model's drawn parts (the shadow left out); false when none draws.
    bool GetModelBounds(OrvanEngine::Bounds& out) const;
    // Where a ray from the box's centre toward the eye leaves the box, pushed out by the
    // margin: the point of the model a viewer at the eye sees first. The top of the box
    // when the eye is at the centre.
    static OrvanEngine::Vector3 NearSurfacePoint(const OrvanEngine::Bounds& box, OrvanEngine::Vector3 eye, float margin);

    void SetVisible(bool visible);
    bool get_IsVisible() const { return m_Visible; }
    // Held by a sequence that moves the model itself (a dive into the camera): Follow
    // leaves its place, scale and showing alone until it lets go (a hide meanwhile reaches
    // the model then).
    void set_Held(bool held);
    bool get_IsHeld() const { return m_Held; }
    // Grows or shrinks to size over duration seconds (at once for 0).
    void ScaleTo(float size, float duration);
    // The size the character's buffs give it: the buff service's size factor (1 plus the
    // mean of its buffs' factor values), held to 0.1..10; 1 without the service.
    static float BuffSize(Character& character);
    static constexpr float kMinBuffSize = 0.1f, kMaxBuffSize = 10.0f;
    static constexpr float kBuffScaleSeconds = 0.5f;
    // Events 76 and 78 for the bound character (none in preview): it grows or shrinks to its
    // buffs' size over kBuffScaleSeconds, logged; nothing when that is already its size.
    void OnBuffChanged(Character* character, Buff* buff);
    void RefreshBuffScale();
    float get_TargetScale() const { return m_ScaleTo; }
    // Follows the mover for one frame of delta seconds: its place, its facing, its
    // activity, the scale the last ScaleTo asked for and the flash (its time runs by the
    // frame time times the time scale).
    void Follow(float delta, float timeScale = 1.0f);
    // Whether the mover still serves the bound character.
    bool get_IsBound() const;

    // A hop over the mover: the model rises and falls on HopCurve over the duration, its
    // place on the ground still the mover's; nothing while a hop runs or for a duration or
    // height that is no positive number.
    void Hop(float duration, float height);
    bool get_IsHopping() const { return m_HopDuration > 0; }
    // The share of the height at progress p (0..1): sin(e x pi) with e = p, or min(1, 1.2 p)
    // past 0.75 (the landing comes early), so it peaks at 0.5 and is down from 5/6 on.
    static float HopCurve(float progress);
    // An ability of one of the hopping kinds lifts its user by this much over this long.
    static constexpr float kHopSeconds = 0.45f;
    static constexpr float kHopHeight = 0.7f;

    // A hit on the bound character: a short flash, not for heroes, nothing in preview,
    // on a hidden model or for no damage, nor while it is stunned, held or halted.
    void OnHit(double amount);

    // What the flash materials show, first that holds: the character stunned, a live effect
    // of the first or the second status kind on it, a running hit flash; else they are off.
    enum class FlashState : int32_t
    {
        None = 0,
        Stunned = 1,
        StatusB = 2,
        StatusC = 3,
        Hit = 4,
    };
    // statusEffect: 0, or 2 or 3 for a live effect of the first or second status kind.
    static FlashState PickFlash(bool stunned, int32_t statusEffect, bool hitRunning);
    // Set by the scene view manager before each Follow from the frame's status effects.
    void SetStatusEffect(int32_t state) { m_StatusEffect = state; }
    FlashState get_FlashState() const { return m_FlashState; }
    // Whether an effect following the transform follows this view's character.
    bool IsFollowedBy(const OrvanEngine::Ref<OrvanEngine::Transform>& target) const;
    bool get_IsFlashing() const { return m_FlashTime >= 0; }
    bool get_FlashApplied() const { return m_FlashApplied; }
    // The flash's strength after t seconds of flash time: up to 0.6 over 0.075 s, back to 0
    // over the next 0.075 s; below 0 once it is over.
    static float HitFlashAlpha(float t);
    // A material's colour at flash strength alpha: its own colour moved that far toward the hit colour.
    static OrvanEngine::Color FlashBlend(const OrvanEngine::Color& own, const OrvanEngine::Color& hit, float alpha);
    // What the character wears, on the model's attach points: the weapon's piece (slot 1), the
    // armour's one to three (slot 2), the charm's (slot 3), made and given back through the
    // equipment visual service and remade only when the item (slot 2) or key (1, 3) changes;
    // and the items' materials in the model's material slots.
    void RefreshEquipment();
    void RefreshSlot1Visual();
    void RefreshSlot2Visuals();
    void RefreshSlot3Visual();
    void RefreshItemMaterials();
    // Event 41 for the bound character: the slot of the item's kind, then the materials.
    void OnItemEquipped(Character* character, ItemStack* stack, ItemStack* previous);
    void OnEnable();
    void OnDisable();
    // A preview's blink: the eyes close after a wait of 2 to 3.5 s of game time and open 0.08 s later.
    void Update();

    // The eyes are the third material of the model's face renderer (the child named kFaceName):
    // closed, the slot takes the closed-eyes material the swapper has for the model's kind (none
    // there is, so it is left empty and the eyes are not drawn); open, the face's own again.
    void SetEyesClosed(bool closed);
    bool get_EyesClosed() const { return m_EyesClosed; }
    OrvanEngine::Ref<OrvanEngine::Renderer> get_FaceRenderer();
    bool get_IsBlinking() const { return m_BlinkClosedLeft > 0; }
    static constexpr const char* kFaceName = "Face";
    static constexpr float kBlinkWaitMin = 2.0f, kBlinkWaitMax = 3.5f, kBlinkClosedSeconds = 0.08f;
    // One step of the blink over delta seconds of game time; draws the next wait when the eyes open.
    void StepBlink(float delta);
    // The animators of a shown view start over (not for a hero unless it is a companion).
    static bool ReinitializesAnimators(const Character& character);

    OrvanEngine::Ref<EquipmentVisual> get_SlotOneVisual() const { return m_SlotOneVisual; }
    const std::vector<OrvanEngine::Ref<EquipmentVisual>>& get_SlotTwoVisuals() const { return m_SlotTwoVisuals; }
    OrvanEngine::Ref<EquipmentVisual> get_SlotThreeVisual() const { return m_SlotThreeVisual; }
    // The weapon piece's glow, where the piece has one: shown, faded out over seconds or hidden,
    // each logged with the frame and the reason.
    ProceduralMeshEffect* get_WeaponGlow() const;
    void ShowWeaponGlow(const std::string& why);
    void FadeWeaponGlow(float seconds, const std::string& why);
    void HideWeaponGlow(const std::string& why);
    // The bound character's moments that light or put out the weapon's glow (none in preview):
    // a relocation starts it and its end fades it, a summoning starts it, any ability's end
    // fades it, a defeat or a reset puts it out.
    void OnRelocationStarted(Character* character);
    void OnRelocated(Character* character);
    void OnAbilityStarted(Character* character, SkillKind kind, float castTime, AnyObject context);
    void OnAbilityEnded(Character* character, SkillKind kind, AnyObject context);
    void OnDefeated(Character* character, Character* by, bool flag, SkillKind kind);
    void OnReset(Character* character, bool stopEffects);
    static constexpr float kGlowFadeSeconds = 0.2f;

    // Cloth runs on tiers 2 and 3 unless the low tier is forced; elsewhere a model's cloth goes.
    static bool IsClothAllowed();
    // The time scale that stops cloth (the pause's), compared exactly.
    static constexpr float kClothPauseScale = 0.001f;
    // The model's first cloth, found once (destroyed there where cloth is not allowed).
    const OrvanEngine::Ref<OrvanEngine::Cloth>& get_Cloth();
    bool get_ClothOn() const { return m_ClothOn; }
    // Events 70 and 71: the pause's time scale stops the cloth, any other starts it again.
    void OnTimeScaleChanging(float scale);
    void OnTimeScaleChanged(float scale);

    static constexpr float kFlashPeak = 0.6f;
    static constexpr float kFlashRise = 0.075f;
    static constexpr float kFlashFall = 0.075f;

private:
    struct FlashRecord
    {
        OrvanEngine::Ref<OrvanEngine::Renderer> renderer;
        OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>> base;
        OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>> flash;
        std::vector<OrvanEngine::Color> colours;
    };
    void BuildFlashRecords();
    void SetFlashMaterials(bool on);
    void RefreshFlash(float delta, float timeScale);
    void WriteFlashColour(const OrvanEngine::Color& colour, float strength);

    void ResolveAttachPoints();
    void ApplyPreviewMaterials(const OrvanEngine::Ref<EquipmentVisual>& visual) const;
    OrvanEngine::Ref<EquipmentVisual> HangVisual(const std::string& key, const std::string& materialKey, const OrvanEngine::Ref<OrvanEngine::Transform>& anchor);
    void ReleaseVisuals();
    void ShowVisuals(bool visible);

    OrvanEngine::Ref<ModelAttachPoints> m_AttachPoints;
    bool m_AttachResolved = false;
    OrvanEngine::Ref<OrvanEngine::Transform> m_SlotOneAnchor, m_SlotThreeAnchor;
    std::vector<OrvanEngine::Ref<OrvanEngine::Transform>> m_SlotTwoAnchors;
    OrvanEngine::Ref<EquipmentVisual> m_SlotOneVisual, m_SlotThreeVisual;
    std::vector<OrvanEngine::Ref<EquipmentVisual>> m_SlotTwoVisuals;
    std::string m_SlotTwoItemId;
    bool m_SlotTwoShown = false;
    bool m_Subscribed = false;

    std::vector<FlashRecord> m_FlashRecords;
    OrvanEngine::Ref<BlobShadow> m_BlobShadow;
    bool m_FlashBuilt = false;
    bool m_FlashApplied = false;
    float m_FlashTime = -1;
    int32_t m_StatusEffect = 0;
    FlashState m_FlashState = FlashState::None;
    // The status colour the flash materials hold, so a lasting status writes them once.
    FlashState m_WrittenState = FlashState::None;
    bool m_IsHero = false;
    Character* m_Character = nullptr;
    OrvanEngine::Ref<CharacterMover> m_Mover;
    std::string m_ModelKey;
    std::string m_CharacterName;
    bool m_Preview = false;
    int32_t m_Kind = 0;
    bool m_Visible = true;
    bool m_Held = false;
    float m_ScaleFrom = 1, m_ScaleTo = 1, m_ScaleDuration = 0, m_ScaleElapsed = 0;
    float m_HopDuration = 0, m_HopElapsed = 0, m_HopHeight = 0;
    // A fade of the weapon's glow runs: its end is logged once the glow is out.
    bool m_GlowFadeWatched = false;
    OrvanEngine::Ref<OrvanEngine::Renderer> m_FaceRenderer;
    OrvanEngine::Ref<OrvanEngine::Material> m_OpenEyesMaterial;
    bool m_FaceResolved = false;
    bool m_EyesClosed = false;
    // The blink's wait until the eyes close (below 0: none drawn yet) and what is left of the closing.
    float m_BlinkWait = -1, m_BlinkClosedLeft = 0;
    void ReinitializeAnimators();
    void WatchWeaponGlow();
    void SetClothOn(bool on);
    OrvanEngine::Ref<OrvanEngine::Cloth> m_Cloth;
    bool m_ClothResolved = false;
    bool m_ClothOn = false;
};
} // namespace Game

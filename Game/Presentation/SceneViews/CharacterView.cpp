/*
 * Keeps a model in step with the character it is bound to: place, facing, size, flashes, eyes,
 * cloth and worn equipment. Setup binds a character and Unbind clears the view for the next one.
 * In between, Follow copies the mover's pose and steps flash, hop and scale, while events
 * subscribed in OnEnable and dropped in OnDisable start glows, size changes and equipment
 * refreshes. The refresh methods hang pieces and fill material slots; ReleaseVisuals gives both
 * back. The preview flag from Setup turns off hops, glows and buff sizes and turns on blinking and
 * menu materials.
 */
#include "Game/Presentation/SceneViews/CharacterView.h"

#include "Game/Config/DeviceTier.h"
#include "Game/CoreServices/AppBootstrap.h"

#include "Game/Hud/CharacterViews/CharacterModel.h"
#include "Game/Hud/CharacterViews/CharacterSoundView.h"
#include "Game/Hud/CharacterViews/CombatFeedbackView.h"
#include "Game/Hud/CharacterViews/LegacyCombatViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Base/Errors.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Combat/StatusWatcher.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Events/GameEvents.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Presentation/Effects/MaterialSwapper.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Presentation/Effects/EffectsManager.h"
#include "Game/Presentation/SceneViews/BlobShadow.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace character_view_detail
{
// The game time in a log line (four decimals).
std::string TimeText();
} // namespace character_view_detail

// The flash, hop and scale state is reset here because the same view may have served another
// character. m_Preview and m_Visible have to be set before the cloth and equipment steps, which
// choose by them. A null character is accepted: the resets still run, the sounds are released, no
// combat feedback is started and get_IsBound stays false.
void CharacterView::Setup(Character* character, bool preview)
{
    m_Character = character;
    Hud::CombatAnimationRouter::SourcesChanged();
    m_HopDuration = m_HopElapsed = 0;
    m_Mover = character ? character->Mover : OrvanEngine::Ref<CharacterMover>();
    m_CharacterName = character ? character->Name : std::string();
    m_IsHero = character && character->IsHero;
    m_FlashTime = -1;
    m_StatusEffect = 0;
    m_FlashState = m_WrittenState = FlashState::None;
    SetFlashMaterials(false);
    // A fighter's flash copies are made as it joins the floor: made at its first hit, they
    // were a fight frame's hundreds of allocations whenever a blow struck fresh enemies.
    if (character && !preview && !m_FlashBuilt)
        BuildFlashRecords();
    m_Preview = preview;
    m_Visible = true;
    // Livelier in a menu's picture than in the fight.
    if (const OrvanEngine::Ref<OrvanEngine::Cloth>& cloth = get_Cloth())
    {
        cloth->set_useGravity(preview);
        cloth->set_damping(preview ? 0.3f : 0.0f);
        cloth->set_externalAcceleration(preview ? OrvanEngine::Vector3(1.5f, 0, 5) : OrvanEngine::Vector3());
        cloth->set_worldAccelerationScale(preview ? 0.5f : 0.02f);
        cloth->set_worldVelocityScale(preview ? 0.17f : 0.01f);
        cloth->set_randomAcceleration(preview ? OrvanEngine::Vector3(1.3f, 1.3f, 1.3f) : OrvanEngine::Vector3());
        SetClothOn(true);
        Log("Character view: " + (m_CharacterName.empty() ? m_ModelKey : m_CharacterName) + "'s cloth moves as in " + (preview ? "a menu" : "the fight"));
    }
    // On the ground in the fight, never under a model shown in a menu.
    if (!m_BlobShadow)
        m_BlobShadow = get_gameObject()->GetComponentInChildren<BlobShadow>(true);
    if (m_BlobShadow)
        m_BlobShadow->SetShown(character && !preview);
    // m_ScaleTo is also the size RefreshBuffScale compares against, so a new binding measures its
    // first buff change from normal size.
    m_ScaleFrom = m_ScaleTo = 1;
    m_ScaleDuration = m_ScaleElapsed = 0;
    // The model's animators follow the fight from its first binding on; a view shown in
    // a menu follows no gameplay event.
    if (character && !preview)
        if (const OrvanEngine::Ref<Hud::CombatFeedbackView> feedback = get_gameObject()->GetComponent<Hud::CombatFeedbackView>())
            feedback->Initialize(this);
    // A model on legacy clips plays them for this view's character (a menu preview's too).
    if (const OrvanEngine::Ref<AnimationPlayer> legacy = Hud::FindLegacyView(get_gameObject()))
        legacy->SetOwner(character ? OrvanEngine::Ref<CharacterView>(this) : OrvanEngine::Ref<CharacterView>());
    // The model's own sounds listen for the character from now until the unbinding.
    if (const OrvanEngine::Ref<Hud::CharacterSoundView> sounds = Hud::FindCharacterSoundView(get_gameObject()))
    {
        if (character && !preview)
            sounds->SetView(this);
        else
            sounds->Release();
    }
    // A shown view bound again wears the new character's things at once; a hidden one when it shows.
    if (character && get_gameObject()->get_activeInHierarchy())
        RefreshEquipment();
}

// The order matters. The flash goes off before ReleaseVisuals, so the pieces are given back
// unflashed and the slot clean-up meets the slots' own materials, not the tinted copies. The eyes
// open while the name is still set, because SetEyesClosed writes it to the log.
void CharacterView::Unbind()
{
    // A recycled view's dive ends here, its model back under the view's parent.
    if (const OrvanEngine::Ref<Hud::LegacyCombatView> legacy = get_gameObject()->GetComponent<Hud::LegacyCombatView>())
        legacy->StopDive();
    m_Held = false;
    if (const OrvanEngine::Ref<Hud::CharacterSoundView> sounds = Hud::FindCharacterSoundView(get_gameObject()))
        sounds->Release();
    m_FlashTime = -1;
    m_StatusEffect = 0;
    m_FlashState = m_WrittenState = FlashState::None;
    SetFlashMaterials(false);
    m_HopDuration = m_HopElapsed = 0;
    SetEyesClosed(false);
    m_BlinkWait = -1;
    m_BlinkClosedLeft = 0;
    ReleaseVisuals();
    m_Character = nullptr;
    Hud::CombatAnimationRouter::SourcesChanged();
    m_Mover = nullptr;
    m_CharacterName.clear();
}

// The mover is asked for its character as well: once it carries another one, this view no longer
// counts as bound and Follow hides it instead of trailing the wrong body.
bool CharacterView::get_IsBound() const { return m_Character && m_Mover && m_Mover->get_Character() == m_Character; }

// Taking hold shows the model whatever m_Visible says; letting go falls back on m_Visible, which
// SetVisible keeps current even during the hold. Follow returns at once for a held view, so its
// holder places the model, and the flash, hop and scale stand still until it is let go.
void CharacterView::set_Held(bool held)
{
    if (held == m_Held)
        return;
    // What holds the model shows it, even once the fight has hidden the view (a fallen body
    // diving into the camera); let go, it shows as last asked.
    m_Held = false;
    if (const OrvanEngine::Ref<Hud::CharacterModel> model = get_gameObject()->GetComponent<Hud::CharacterModel>())
        model->SetVisible(held || m_Visible);
    m_Held = held;
}

// On a held view this still records the wish, opens the eyes and refreshes the equipment, but the
// model, cloth, animators and worn pieces are left as they are. On any other view all of them
// follow the flag, a fight's cloth only where the device allows it.
void CharacterView::SetVisible(bool visible)
{
    m_Visible = visible;
    SetEyesClosed(false);
    if (visible && m_Character)
        RefreshEquipment();
    // A held model is shown by what holds it: a body diving into the camera stays drawn.
    if (m_Held)
        return;
    if (const OrvanEngine::Ref<Hud::CharacterModel> model = get_gameObject()->GetComponent<Hud::CharacterModel>())
        model->SetVisible(visible);
    if (get_Cloth())
        SetClothOn(visible && (m_Preview || IsClothAllowed()));
    // A pooled model shown for a new fighter starts its animators over; the party's keep theirs.
    if (visible && m_Character && ReinitializesAnimators(*m_Character))
        ReinitializeAnimators();
    ShowVisuals(visible);
}

// Heroes that are not companions keep their animation running through a hide and show; non-heroes
// and companions start over.
bool CharacterView::ReinitializesAnimators(const Character& character) { return !character.IsHero || character.IsCompanion; }

void CharacterView::ReinitializeAnimators()
{
    if (const OrvanEngine::Ref<Hud::CombatFeedbackView> feedback = get_gameObject()->GetComponent<Hud::CombatFeedbackView>())
        feedback->Reinitialize();
}

// The first child with the face's name settles the answer, usable or not. m_FaceResolved is set
// before the search, so a model without a usable face is searched, and its error logged, only
// once; later calls return the stored empty reference.
OrvanEngine::Ref<OrvanEngine::Renderer> CharacterView::get_FaceRenderer()
{
    if (m_FaceResolved)
        return m_FaceRenderer;
    m_FaceResolved = true;
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& renderer : get_gameObject()->GetComponentsInChildren<OrvanEngine::Renderer>(true))
    {
        if (!renderer || OrvanEngine::ToUTF8(renderer->get_gameObject()->get_name()) != kFaceName)
            continue;
        const auto materials = renderer->get_sharedMaterials();
        // The eyes are the third material: a face with fewer has none to close.
        if (!materials || materials->Length() < 3)
        {
            LogError("Character view: the face of " + m_ModelKey + " has " + std::to_string(materials ? materials->Length() : 0) + " materials, the eyes are the third");
            return nullptr;
        }
        m_FaceRenderer = renderer;
        break;
    }
    return m_FaceRenderer;
}

// Swaps the third material in the face's array and hands the array back. m_EyesClosed changes only
// after that, so on a model without a face it keeps its value. The early return on an unchanged
// state also protects m_OpenEyesMaterial: a second close cannot save the closed lids as the
// material that opening restores.
void CharacterView::SetEyesClosed(bool closed)
{
    if (closed == m_EyesClosed)
        return;
    const OrvanEngine::Ref<OrvanEngine::Renderer> face = get_FaceRenderer();
    if (!face)
        return;
    const auto materials = face->get_sharedMaterials();
    if (!materials || materials->Length() < 3)
        return;
    if (closed)
    {
        // What the eyes draw with now (a menu copy, in a preview) is what opening them restores.
        m_OpenEyesMaterial = (*materials)[2];
        OrvanEngine::Ref<OrvanEngine::Material> closedMaterial;
        if (const std::shared_ptr<MaterialSwapper> swapper = Ui::ServiceRegistry::Get<MaterialSwapper>(Ui::UiService::MaterialSwapper))
            closedMaterial = swapper->GetClosedEyesMaterial(m_Kind, m_Preview);
        // Without a closed-eyes material the lids are the face's own first material.
        (*materials)[2] = closedMaterial ? closedMaterial : (*materials)[0];
    }
    else
        (*materials)[2] = m_OpenEyesMaterial;
    face->set_sharedMaterials(materials);
    m_EyesClosed = closed;
    Log("Character view: " + (m_CharacterName.empty() ? m_ModelKey : m_CharacterName) + (closed ? " closes" : " opens") + " its eyes at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()) + ", time " + character_view_detail::TimeText());
}

void CharacterView::Update()
{
    if (m_Preview && m_Character)
        StepBlink(OrvanEngine::Time::get_deltaTime());
}

// Two timers make the cycle. While m_BlinkClosedLeft is above 0 the eyes are shut and it counts
// down; otherwise m_BlinkWait counts down to the next blink, and a negative wait asks for a new
// random one. One call handles one phase, so time left over at the end of a phase is dropped. A
// negative or non-finite delta counts as 0.
void CharacterView::StepBlink(float delta)
{
    // A model without a face draws no waits: a blink changes nothing there.
    if (!get_FaceRenderer())
        return;
    const float step = std::isfinite(delta) ? std::max(0.0f, delta) : 0.0f;
    if (m_BlinkClosedLeft > 0)
    {
        m_BlinkClosedLeft -= step;
        if (m_BlinkClosedLeft <= 0)
        {
            m_BlinkClosedLeft = 0;
            // A wait that ran out at exactly 0 is not negative and would shut the eyes again on
            // the next step; -1 makes that step draw a new wait.
            m_BlinkWait = -1;
            SetEyesClosed(false);
        }
        return;
    }
    if (m_BlinkWait < 0)
        m_BlinkWait = OrvanEngine::Random::Range(kBlinkWaitMin, kBlinkWaitMax);
    m_BlinkWait -= step;
    if (m_BlinkWait <= 0)
    {
        SetEyesClosed(true);
        m_BlinkClosedLeft = kBlinkClosedSeconds;
    }
}

// Starts from the size the model has now, so a change ordered in the middle of another goes on
// without a jump. The x scale stands for all three axes, since the sizes written here are uniform.
// A duration of 0, below 0 or NaN applies the size at once; any other is only stored, and Follow
// carries it out.
void CharacterView::ScaleTo(float size, float duration)
{
    const OrvanEngine::Vector3 now = get_transform()->get_localScale();
    m_ScaleFrom = now.x;
    m_ScaleTo = size;
    m_ScaleElapsed = 0;
    m_ScaleDuration = duration > 0 ? duration : 0;
    if (m_ScaleDuration == 0)
        get_transform()->set_localScale(OrvanEngine::Vector3(size, size, size));
}

// Switches the view's object on or off to match the binding, the wanted visibility and the mover's
// own object. While it is hidden nothing further runs, so a flash, hop or scale change waits where
// it stopped and goes on when the view shows again.
void CharacterView::Follow(float delta, float timeScale)
{
    if (m_Held)
        return;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = get_gameObject();
    const bool bound = get_IsBound();
    const bool show = bound && m_Visible && m_Mover->get_gameObject()->get_activeInHierarchy();
    if (go->get_activeSelf() != show)
        go->SetActive(show);
    if (!show)
        return;
    WatchWeaponGlow();
    RefreshFlash(delta, timeScale);
    const OrvanEngine::Ref<OrvanEngine::Transform> body = m_Mover->get_Transform();
    const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
    if (m_HopDuration > 0)
    {
        // While it hops only the ground place follows the mover; the facing stays.
        const OrvanEngine::Vector3 ground = body->get_position();
        // The height here is a world height counted from 0; the mover's own height is not added.
        // With a hop height of 2, the curve's top puts the model at y = 2.
        own->set_position(OrvanEngine::Vector3(ground.x, HopCurve(m_HopElapsed / m_HopDuration) * m_HopHeight, ground.z));
        m_HopElapsed += std::max(0.0f, delta);
        if (m_HopElapsed >= m_HopDuration)
            m_HopDuration = m_HopElapsed = 0;
    }
    else
    {
        own->set_position(body->get_position());
        own->set_rotation(body->get_rotation());
    }
    if (m_ScaleDuration > 0 && m_ScaleElapsed < m_ScaleDuration)
    {
        // Capped at the duration, so the last step lands on m_ScaleTo and the block then stops
        // running. Going from 1 to 1.5 over 2 s, the size after 0.5 s is 1 + 0.5 * 0.25 = 1.125.
        m_ScaleElapsed = std::min(m_ScaleDuration, m_ScaleElapsed + std::max(0.0f, delta));
        const float s = m_ScaleFrom + (m_ScaleTo - m_ScaleFrom) * (m_ScaleElapsed / m_ScaleDuration);
        own->set_localScale(OrvanEngine::Vector3(s, s, s));
    }
}
} // namespace Game

namespace Game
{
// Half a sine wave: 0 at the start and 1 at progress 0.5. Past 0.75 the progress is multiplied by
// 1.2, so 0.8 is read as 0.96, and from five sixths on the model stands on the ground for the rest
// of the hop. Progress outside 0 to 1 is clamped.
float CharacterView::HopCurve(float progress)
{
    const float p = std::clamp(progress, 0.0f, 1.0f);
    const float e = p > 0.75f ? std::min(1.0f, p * 1.2f) : p;
    // sin(pi) is a hair below 0 in floats: the landing is on the ground, not under it.
    return std::max(0.0f, std::sin(e * 3.14159265f));
}

// A hop in progress is neither restarted nor extended: m_HopDuration above 0 marks one, and Follow
// sets it back to 0 at the landing. Writing the tests as negated comparisons turns NaN away
// together with zero and negative values, so Follow can divide by the duration.
void CharacterView::Hop(float duration, float height)
{
    if (m_HopDuration > 0 || !(duration > 0) || !(height > 0) || !std::isfinite(duration) || !std::isfinite(height) || m_Preview || !m_Character)
        return;
    m_HopDuration = duration;
    m_HopElapsed = 0;
    m_HopHeight = height;
}

// Rises in a straight line to kFlashPeak over kFlashRise, then falls in a straight line over
// kFlashFall; halfway through either, the strength is half the peak. -1 means no flash, because 0
// is a real strength at the first moment. The negated test answers a NaN time with -1 too.
float CharacterView::HitFlashAlpha(float t)
{
    if (!(t >= 0))
        return -1;
    if (t < kFlashRise)
        return kFlashPeak * t / kFlashRise;
    if (t < kFlashRise + kFlashFall)
        return kFlashPeak * (1 - (t - kFlashRise) / kFlashFall);
    return -1;
}

// Only starts the clock; RefreshFlash does the drawing on the next Follow. A hit during a running
// flash therefore starts it over instead of adding a second one. Heroes and previews do not flash
// from a blow, and an amount that is zero, negative or NaN is ignored.
void CharacterView::OnHit(double amount)
{
    if (m_Preview || m_IsHero || !(amount > 0) || !get_gameObject()->get_activeInHierarchy() || !get_IsBound())
        return;
    // A stunned, held or halted character shows its status, not the blow.
    if (m_Character->IsStunned || m_Character->IsHeld)
        return;
    if (IBuffQueries* buffs = ServiceRegistry::get_BuffService(); buffs && buffs->HasEffect(*m_Character, StatusWatcher::kStatusId))
        return;
    m_FlashTime = 0;
}

// The order of the tests is the priority: a stun covers either status, and a status covers the
// blow. A statusEffect other than 2 or 3 counts as none.
CharacterView::FlashState CharacterView::PickFlash(bool stunned, int32_t statusEffect, bool hitRunning)
{
    if (stunned)
        return FlashState::Stunned;
    if (statusEffect == 2)
        return FlashState::StatusB;
    if (statusEffect == 3)
        return FlashState::StatusC;
    return hitRunning ? FlashState::Hit : FlashState::None;
}

// Either transform stands for this view, its own or the mover's body, so a caller may hold
// whichever it has. A null target matches neither.
bool CharacterView::IsFollowedBy(const OrvanEngine::Ref<OrvanEngine::Transform>& target) const
{
    if (!target)
        return false;
    if (target == get_transform())
        return true;
    return m_Mover && target == m_Mover->get_Transform();
}

// A record's colours line up with its flash array, white where a slot has no source material, so
// WriteFlashColour can use one index for both. The flag is set before the work and stays set
// across bindings: the copies belong to the model, not to the character it shows. The base array
// is whatever the renderer draws with at this moment.
void CharacterView::BuildFlashRecords()
{
    // Made once per model: a copy of each material, tinted while the flash is on.
    m_FlashBuilt = true;
    // A character's model holds the copies: the flash is its swap to them.
    if (const OrvanEngine::Ref<Hud::CharacterModel> model = get_gameObject()->GetComponent<Hud::CharacterModel>())
    {
        model->BuildSwapMaterials();
        for (const Hud::MaterialSwapSet& set : model->get_SwapSets())
        {
            FlashRecord record;
            record.renderer = set.renderer;
            record.base = set.renderer ? set.renderer->get_sharedMaterials() : nullptr;
            record.flash = set.replacements;
            for (int32_t i = 0; record.flash && i < record.flash->Length(); ++i)
            {
                const OrvanEngine::Ref<OrvanEngine::Material> source = record.base && i < record.base->Length() ? (*record.base)[i] : nullptr;
                record.colours.push_back(source ? source->get_color() : OrvanEngine::Color(1, 1, 1, 1));
            }
            m_FlashRecords.push_back(std::move(record));
        }
        return;
    }
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& renderer : get_gameObject()->GetComponentsInChildren<OrvanEngine::Renderer>(true))
    {
        // The shadow under the model keeps its own colour through a hit.
        if (!renderer || renderer->get_gameObject()->GetComponent<BlobShadow>())
            continue;
        FlashRecord record;
        record.renderer = renderer;
        record.base = renderer->get_sharedMaterials();
        if (!record.base)
            continue;
        const int32_t n = record.base->Length();
        record.flash = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>>(n);
        for (int32_t i = 0; i < n; ++i)
        {
            // A new material made from the source, so tinting it leaves alone the shared one that
            // other models may draw with. An empty slot stays empty in the copy.
            const OrvanEngine::Ref<OrvanEngine::Material> source = (*record.base)[i];
            OrvanEngine::Ref<OrvanEngine::Material> copy = source ? OrvanEngine::New<OrvanEngine::Material>(source) : OrvanEngine::Ref<OrvanEngine::Material>();
            (*record.flash)[i] = copy;
            record.colours.push_back(source ? source->get_color() : OrvanEngine::Color(1, 1, 1, 1));
        }
        m_FlashRecords.push_back(std::move(record));
    }
}

// Measures by the flash records, so it returns false and leaves the output untouched until they
// have been built. Disabled and inactive renderers are left out. Records gathered from plain
// renderers skip the ground shadow, which therefore does not widen the box.
bool CharacterView::GetModelBounds(OrvanEngine::Bounds& out) const
{
    bool any = false;
    for (const FlashRecord& record : m_FlashRecords)
    {
        if (!record.renderer || !record.renderer->get_enabled() || !record.renderer->get_gameObject()->get_activeInHierarchy())
            continue;
        const OrvanEngine::Bounds b = record.renderer->get_bounds();
        // The first box replaces the output instead of joining it; otherwise whatever the caller
        // passed in would be part of the result.
        if (!any)
            out = b;
        else
            out.Encapsulate(b);
        any = true;
    }
    return any;
}

// Finds where the line from the box's centre to the eye leaves the box, then steps out by the
// margin, but not beyond the eye. For a box at the origin with extents of 1, an eye at z = 10 and
// a margin of 0.5, the face is met at 1 and the answer is z = 1.5. With the eye at z = 0.4 the
// answer is the eye itself.
OrvanEngine::Vector3 CharacterView::NearSurfacePoint(const OrvanEngine::Bounds& box, OrvanEngine::Vector3 eye, float margin)
{
    const OrvanEngine::Vector3 c = box.center, e = box.extents;
    OrvanEngine::Vector3 d = eye - c;
    const float length = d.get_magnitude();
    // An eye at the centre or at a non-finite distance gives no direction, so a point above the
    // top of the box is used instead.
    if (!(length > 1e-6f) || !std::isfinite(length))
        return OrvanEngine::Vector3(c.x, c.y + e.y + margin, c.z);
    d = d * (1.0f / length);
    // The nearest face the ray crosses; an eye inside the box sees the point at the eye.
    float t = length;
    // Dividing the extent by the direction's share on an axis gives the distance to that axis's
    // face; the smallest is the face met first. An axis the line hardly moves along is skipped,
    // which also avoids dividing by zero.
    const float axes[3][2] = {{d.x, e.x}, {d.y, e.y}, {d.z, e.z}};
    for (const auto& [dir, extent] : axes)
        if (std::fabs(dir) > 1e-6f)
            t = std::min(t, extent / std::fabs(dir));
    return c + d * std::min(t + margin, length);
}

// Does nothing unless the state changes, so RefreshFlash may call it every frame. Copies not yet
// made, as in a preview, are built when a flash first needs them. A CharacterModel swaps its own
// materials; without one each recorded renderer gets its whole flash or base array.
void CharacterView::SetFlashMaterials(bool on)
{
    if (m_FlashApplied == on)
        return;
    if (on && !m_FlashBuilt)
        BuildFlashRecords();
    m_FlashApplied = on;
    // The worn pieces flash with the model.
    if (m_SlotOneVisual)
        m_SlotOneVisual->SetFlash(on);
    for (const OrvanEngine::Ref<EquipmentVisual>& v : m_SlotTwoVisuals)
        if (v)
            v->SetFlash(on);
    if (m_SlotThreeVisual)
        m_SlotThreeVisual->SetFlash(on);
    if (const OrvanEngine::Ref<Hud::CharacterModel> model = get_gameObject()->GetComponent<Hud::CharacterModel>())
    {
        model->SetSwapped(on);
        return;
    }
    for (const FlashRecord& record : m_FlashRecords)
        if (record.renderer)
            record.renderer->set_sharedMaterials(on ? record.flash : record.base);
    m_FlashApplied = on;
}

// Advances the hit clock, picks the state to show, swaps the materials and then writes the colour.
// The swap has to come before the write, because it may be what builds the copies that the colour
// is written to.
void CharacterView::RefreshFlash(float delta, float timeScale)
{
    // The hit flash's time runs under a status too: it ends on its own time.
    float alpha = -1;
    if (m_FlashTime >= 0)
    {
        // Flash time runs by the frame's (scaled) time once more scaled: a slowed fight flashes longer.
        m_FlashTime += std::max(0.0f, delta) * std::max(0.0f, timeScale);
        alpha = EffectsManager::CurrentViewSettings().HitFlashAlpha(m_FlashTime);
        if (alpha < 0)
            m_FlashTime = -1;
    }
    m_FlashState = PickFlash(m_Character && m_Character->IsStunned, m_StatusEffect, alpha >= 0);
    SetFlashMaterials(m_FlashState != FlashState::None);
    // A status colour is steady and is written once when its state begins, while a hit's strength
    // changes and is written every time. m_WrittenState is not cleared when no flash shows,
    // because the copies still hold the colour last written to them.
    if (m_FlashState == FlashState::None || (m_FlashState != FlashState::Hit && m_FlashState == m_WrittenState))
        return;
    // The palette's colours (white without an effects manager); a status colour at its own alpha.
    static const EffectColorPalette kWhite;
    const EffectsManager* effects = EffectsManager::Current();
    const EffectColorPalette& palette = effects ? effects->get_Palette() : kWhite;
    switch (m_FlashState)
    {
    case FlashState::Stunned:
        WriteFlashColour(palette.StatusA, palette.StatusA.a);
        break;
    case FlashState::StatusB:
        WriteFlashColour(palette.StatusB, palette.StatusB.a);
        break;
    case FlashState::StatusC:
        WriteFlashColour(palette.StatusC, palette.StatusC.a);
        break;
    default:
        WriteFlashColour(palette.Hit, alpha);
        break;
    }
    m_WrittenState = m_FlashState;
}

// Each write mixes from the colours stored when the records were built, not from what the copies
// show now. Mixing from the present colour would drift further toward the flash with every frame.
void CharacterView::WriteFlashColour(const OrvanEngine::Color& colour, float strength)
{
    // The charm's piece keeps its own colour.
    if (m_SlotOneVisual)
        m_SlotOneVisual->SetFlashColor(colour, strength);
    for (const OrvanEngine::Ref<EquipmentVisual>& v : m_SlotTwoVisuals)
        if (v)
            v->SetFlashColor(colour, strength);
    for (const FlashRecord& record : m_FlashRecords)
        for (int32_t i = 0; record.flash && i < record.flash->Length(); ++i)
            if (const OrvanEngine::Ref<OrvanEngine::Material> m = (*record.flash)[i])
                m->set_color(FlashBlend(record.colours[static_cast<size_t>(i)], colour, strength));
}

// A straight blend of red, green and blue: an own red of 0.2 toward a hit red of 1 gives 0.6 at
// 0.5, and a strength of 0 gives the own colour. The alpha stays the material's own, so a flash
// does not change how transparent the model is.
OrvanEngine::Color CharacterView::FlashBlend(const OrvanEngine::Color& own, const OrvanEngine::Color& hit, float alpha)
{
    return OrvanEngine::Color(own.r + (hit.r - own.r) * alpha, own.g + (hit.g - own.g) * alpha, own.b + (hit.b - own.b) * alpha, own.a);
}
} // namespace Game

namespace Game
{
namespace character_view_detail
{
// The slot number is one higher than the kind's value, so slot 2 asks for kind 1. A view without a
// character gets an empty stack, the same as for an empty slot.
ItemStackRef EquippedIn(Character* character, int32_t slot)
{
    // Slots 1 to 3 are the weapon's, the armour's and the charm's.
    return character ? character->GetEquippedInSlot(static_cast<EquipmentSlotKind>(slot - 1)) : ItemStackRef();
}

// An empty key is how the refresh methods learn that there is nothing to hang, whether the stack,
// its item or the item's piece for that part is absent.
std::string PartKey(const ItemStackRef& stack, int32_t part)
{
    return stack && stack->get_Item() ? stack->get_Item()->VisualKey(part) : std::string();
}

// The methods here reach for the service only with a piece to create or release, so a view that
// wears nothing does not depend on it.
CharacterVisuals& Visuals() { return Deref(CharacterVisuals::Current()); }

std::string TimeText()
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.4f", static_cast<double>(OrvanEngine::Time::get_time()));
    return text;
}
} // namespace character_view_detail

// The size is 1 without a BuffService or when the multiplier is not finite. The finite test is
// needed beside the clamp, because std::clamp hands NaN back unchanged.
float CharacterView::BuffSize(Character& character)
{
    const BuffService* buffs = dynamic_cast<const BuffService*>(ServiceRegistry::get_BuffService());
    const float size = buffs ? buffs->GetFactorMultiplier(&character) : 1.0f;
    // Factor values far below -1 would turn the model inside out.
    return std::isfinite(size) ? std::clamp(size, kMinBuffSize, kMaxBuffSize) : 1.0f;
}

void CharacterView::OnBuffChanged(Character* character, Buff*)
{
    if (character && character == m_Character && !m_Preview)
        RefreshBuffScale();
}

// The size is compared with the one the model is already heading for, not the one it has now. Buff
// changes that leave the result the same therefore do not restart a scale change in progress.
void CharacterView::RefreshBuffScale()
{
    if (!m_Character || m_Preview)
        return;
    const float size = BuffSize(*m_Character);
    if (size == m_ScaleTo)
        return;
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f over %.2f s", static_cast<double>(size), static_cast<double>(kBuffScaleSeconds));
    Log("Character view: " + m_CharacterName + (size > m_ScaleTo ? " grows to " : " shrinks to ") + text + " for its buffs at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()) + ", time " + character_view_detail::TimeText());
    // Comes last because ScaleTo overwrites m_ScaleTo, which the log line above needs to tell
    // growing from shrinking.
    ScaleTo(size, kBuffScaleSeconds);
}

bool CharacterView::IsClothAllowed() { return DeviceTier::Get() >= 2 && !Core::AppBootstrap::IsLowTierForced(); }

// Looks for the cloth once and remembers the answer. On a device that may not run cloth the
// component is destroyed and the reference cleared, so callers need only test for null, and Setup
// can switch the cloth on without asking about the device again.
const OrvanEngine::Ref<OrvanEngine::Cloth>& CharacterView::get_Cloth()
{
    if (m_ClothResolved)
        return m_Cloth;
    m_ClothResolved = true;
    m_Cloth = get_gameObject()->GetComponentInChildren<OrvanEngine::Cloth>(true);
    if (!m_Cloth)
        return m_Cloth;
    if (!IsClothAllowed())
    {
        OrvanEngine::Object::Destroy(m_Cloth);
        m_Cloth = nullptr;
        return m_Cloth;
    }
    // Still until the view is set up.
    SetClothOn(false);
    return m_Cloth;
}

void CharacterView::SetClothOn(bool on)
{
    if (!m_Cloth)
        return;
    m_Cloth->set_enabled(on);
    m_ClothOn = on;
}

// The pause is recognised by an exact match with kClothPauseScale; any other scale, however slow,
// leaves the cloth running. This handler only stops the cloth and OnTimeScaleChanged only starts
// it.
void CharacterView::OnTimeScaleChanging(float scale)
{
    if (scale == kClothPauseScale && get_Cloth())
        SetClothOn(false);
}

void CharacterView::OnTimeScaleChanged(float scale)
{
    // Any time scale but the pause's starts the cloth again, a hidden model's too.
    if (scale != kClothPauseScale && get_Cloth() && IsClothAllowed())
        SetClothOn(true);
}

// m_Subscribed keeps a second enable from adding the handlers twice. It is set only once the event
// service was there, so without the service the next enable tries again. The pause check stays at
// the end, as a last word on the cloth whatever ran before it.
void CharacterView::OnEnable()
{
    get_Cloth();
    if (!m_Subscribed)
        if (IGameEvents* events = ServiceRegistry::get_Events())
        {
            const OrvanEngine::Ref<CharacterView> self(this);
            events->add_TimeScaleChanging(GameEvent070Handler::Bind<&CharacterView::OnTimeScaleChanging>(self));
            events->add_TimeScaleChanged(GameEvent071Handler::Bind<&CharacterView::OnTimeScaleChanged>(self));
            events->add_ItemEquipped(GameEvent041Handler::Bind<&CharacterView::OnItemEquipped>(self));
            events->add_CharacterRelocationStarted(GameEvent093Handler::Bind<&CharacterView::OnRelocationStarted>(self));
            events->add_CharacterRelocated(GameEvent094Handler::Bind<&CharacterView::OnRelocated>(self));
            events->add_StatusEffectStarted(GameEvent027Handler::Bind<&CharacterView::OnAbilityStarted>(self));
            events->add_StatusEffectEnded(GameEvent030Handler::Bind<&CharacterView::OnAbilityEnded>(self));
            events->add_CharacterDied(GameEvent013Handler::Bind<&CharacterView::OnDefeated>(self));
            events->add_CharacterReset(GameEvent026Handler::Bind<&CharacterView::OnReset>(self));
            events->add_BuffAdded(GameEvent076Handler::Bind<&CharacterView::OnBuffChanged>(self));
            events->add_BuffRemoved(GameEvent078Handler::Bind<&CharacterView::OnBuffChanged>(self));
            m_Subscribed = true;
        }
    // A view shown again wears what its character put on meanwhile.
    if (m_Character && m_Visible)
        RefreshEquipment();
    // Enabled during the pause, its cloth waits for the time to run again.
    if (get_Cloth() && OrvanEngine::Time::get_timeScale() == kClothPauseScale)
        SetClothOn(false);
}

// Each handler is built again from the same method and view as in OnEnable, so an event added
// there needs its removal here. The flag is cleared before the service is looked up: if the
// service has already gone, the next enable subscribes afresh.
void CharacterView::OnDisable()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        const OrvanEngine::Ref<CharacterView> self(this);
        events->remove_ItemEquipped(GameEvent041Handler::Bind<&CharacterView::OnItemEquipped>(self));
        events->remove_CharacterRelocationStarted(GameEvent093Handler::Bind<&CharacterView::OnRelocationStarted>(self));
        events->remove_CharacterRelocated(GameEvent094Handler::Bind<&CharacterView::OnRelocated>(self));
        events->remove_StatusEffectStarted(GameEvent027Handler::Bind<&CharacterView::OnAbilityStarted>(self));
        events->remove_StatusEffectEnded(GameEvent030Handler::Bind<&CharacterView::OnAbilityEnded>(self));
        events->remove_CharacterDied(GameEvent013Handler::Bind<&CharacterView::OnDefeated>(self));
        events->remove_CharacterReset(GameEvent026Handler::Bind<&CharacterView::OnReset>(self));
        events->remove_BuffAdded(GameEvent076Handler::Bind<&CharacterView::OnBuffChanged>(self));
        events->remove_BuffRemoved(GameEvent078Handler::Bind<&CharacterView::OnBuffChanged>(self));
        events->remove_TimeScaleChanging(GameEvent070Handler::Bind<&CharacterView::OnTimeScaleChanging>(self));
        events->remove_TimeScaleChanged(GameEvent071Handler::Bind<&CharacterView::OnTimeScaleChanged>(self));
    }
}

// The glow belongs to the weapon's piece and goes with it. The methods here ask for it anew on
// each use instead of keeping the pointer, which would outlive a change of weapon.
ProceduralMeshEffect* CharacterView::get_WeaponGlow() const
{
    return m_SlotOneVisual ? m_SlotOneVisual->get_Glow() : nullptr;
}

void CharacterView::ShowWeaponGlow(const std::string& why)
{
    // A hidden model lights nothing.
    ProceduralMeshEffect* glow = m_Visible ? get_WeaponGlow() : nullptr;
    if (!glow)
        return;
    glow->Show();
    Log("Character view: " + m_CharacterName + "'s " + m_SlotOneVisual->get_AssetKey() + " glow shows " + why + " at frame " + std::to_string(OrvanEngine::Time::get_frameCount()) +
        ", time " + character_view_detail::TimeText());
}

// A glow that is dark or already fading is left alone, so a landing followed by the end of an
// ability does not stretch the fade. Setting m_GlowFadeWatched lets WatchWeaponGlow report the
// end, which happens in a later frame.
void CharacterView::FadeWeaponGlow(float seconds, const std::string& why)
{
    ProceduralMeshEffect* glow = get_WeaponGlow();
    if (!glow || !glow->get_IsShown() || glow->get_IsFading())
        return;
    glow->FadeOut(seconds);
    m_GlowFadeWatched = true;
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(seconds));
    Log("Character view: " + m_CharacterName + "'s " + m_SlotOneVisual->get_AssetKey() + " glow fades over " + text + " s " + why + " at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()) + ", time " + character_view_detail::TimeText());
}

// Puts the glow out at once, even in the middle of a fade, and drops the watch so that the same
// glow is not reported a second time.
void CharacterView::HideWeaponGlow(const std::string& why)
{
    ProceduralMeshEffect* glow = get_WeaponGlow();
    if (!glow || !glow->get_IsShown())
        return;
    glow->Hide();
    m_GlowFadeWatched = false;
    Log("Character view: " + m_CharacterName + "'s " + m_SlotOneVisual->get_AssetKey() + " glow goes out " + why + " at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()) + ", time " + character_view_detail::TimeText());
}

// Waits until a fading glow is no longer shown, then logs it once. It runs from Follow and may
// notice the end late, so the line uses the frame and time the glow recorded itself. If the
// weapon's glow has gone meanwhile, the watch ends without a line.
void CharacterView::WatchWeaponGlow()
{
    if (!m_GlowFadeWatched)
        return;
    ProceduralMeshEffect* glow = get_WeaponGlow();
    if (glow && glow->get_IsShown())
        return;
    m_GlowFadeWatched = false;
    if (!glow)
        return;
    char text[32];
    std::snprintf(text, sizeof(text), "%.4f", static_cast<double>(glow->get_FadedOutTime()));
    Log("Character view: " + m_CharacterName + "'s " + m_SlotOneVisual->get_AssetKey() + " glow goes out after its fade at frame " + std::to_string(glow->get_FadedOutFrame()) +
        ", time " + text);
}

void CharacterView::OnRelocationStarted(Character* character)
{
    if (character && character == m_Character && !m_Preview)
        ShowWeaponGlow("as it relocates");
}

void CharacterView::OnRelocated(Character* character)
{
    if (character && character == m_Character && !m_Preview)
        FadeWeaponGlow(kGlowFadeSeconds, "as it lands");
}

// Only kind 11 lights the glow, while the end of any kind asks for a fade. That is harmless for
// the others, since FadeWeaponGlow ignores a glow that is not lit.
void CharacterView::OnAbilityStarted(Character* character, SkillKind kind, float, AnyObject)
{
    if (character && character == m_Character && !m_Preview && static_cast<int32_t>(kind) == 11)
        ShowWeaponGlow("as it summons");
}

void CharacterView::OnAbilityEnded(Character* character, SkillKind kind, AnyObject)
{
    if (character && character == m_Character && !m_Preview)
        FadeWeaponGlow(kGlowFadeSeconds, "as ability " + std::to_string(static_cast<int32_t>(kind)) + " ends");
}

void CharacterView::OnDefeated(Character* character, Character*, bool, SkillKind)
{
    if (!character || character != m_Character)
        return;
    if (!m_Preview)
        HideWeaponGlow("at its defeat");
    // A fallen fighter's eyes close, in a menu's picture too.
    SetFlashMaterials(false);
    SetEyesClosed(true);
}

// Undoes what OnDefeated did to the eyes, in a preview too; the glow is only touched outside
// previews.
void CharacterView::OnReset(Character* character, bool)
{
    if (!character || character != m_Character)
        return;
    if (!m_Preview)
        HideWeaponGlow("at its reset");
    SetEyesClosed(false);
}

// The flash goes off first because flashing renderers draw with tinted copies, and the slot code
// would otherwise take those for the slot's materials. A status still running brings the flash
// back on the next Follow. Only the piece of the item's type is renewed, but the materials of all
// three slots are gone through.
void CharacterView::OnItemEquipped(Character* character, ItemStack* stack, ItemStack*)
{
    if (!character || character != m_Character)
        return;
    SetFlashMaterials(false);
    const ItemType type = stack && stack->get_Item() ? stack->get_Item()->Type : ItemType::None;
    if (type == ItemType::Weapon)
        RefreshSlot1Visual();
    else if (type == ItemType::Armour)
        RefreshSlot2Visuals();
    else if (type == ItemType::Charm)
        RefreshSlot3Visual();
    RefreshItemMaterials();
    ShowVisuals(m_Visible);
}

// Runs once per view, found or not. Without attach points the anchors stay empty and each refresh
// method returns early. The armour list is filled only when the kind-0 anchor exists, so a model
// lacking it shows no armour even if it has kinds 3 and 4.
void CharacterView::ResolveAttachPoints()
{
    if (m_AttachResolved)
        return;
    m_AttachResolved = true;
    m_AttachPoints = get_gameObject()->GetComponentInChildren<ModelAttachPoints>(true);
    if (!m_AttachPoints)
        return;
    m_SlotOneAnchor = m_AttachPoints->GetAnchor(1);
    // The armour's anchors: kind 0, then 3 and 4 where the model has them; kind 0 also holds the charm.
    if (const OrvanEngine::Ref<OrvanEngine::Transform> first = m_AttachPoints->GetAnchor(0))
    {
        m_SlotTwoAnchors.push_back(first);
        for (int32_t kind : {3, 4})
            if (const OrvanEngine::Ref<OrvanEngine::Transform> more = m_AttachPoints->GetAnchor(kind))
                m_SlotTwoAnchors.push_back(more);
    }
    m_SlotThreeAnchor = m_AttachPoints->GetAnchor(0);
}

// Cheap to repeat for the pieces, since a slot already showing the right one is left alone. The
// materials are not compared: each call loads the items' materials again.
void CharacterView::RefreshEquipment()
{
    RefreshSlot2Visuals();
    RefreshSlot1Visual();
    RefreshSlot3Visual();
    RefreshItemMaterials();
}

void CharacterView::ApplyPreviewMaterials(const OrvanEngine::Ref<EquipmentVisual>& visual) const
{
    if (!m_Preview || !visual)
        return;
    if (const std::shared_ptr<MaterialSwapper> swapper = Ui::ServiceRegistry::Get<MaterialSwapper>(Ui::UiService::MaterialSwapper))
        swapper->UsePreviewVariants(visual->get_gameObject(), nullptr);
}

// The piece returned is the caller's to give back through the visuals service's Release. Null
// means nothing was hung: no key, no anchor, or no visual created. The piece takes the view's
// layer, so a camera that selects by layer draws it together with the model, and it starts out as
// visible as the view is.
OrvanEngine::Ref<EquipmentVisual> CharacterView::HangVisual(const std::string& key, const std::string& materialKey, const OrvanEngine::Ref<OrvanEngine::Transform>& anchor)
{
    // An item without a piece for this part shows nothing there.
    if (key.empty() || !anchor)
        return nullptr;
    const OrvanEngine::Ref<EquipmentVisual> visual = character_view_detail::Visuals().CreateVisual(key, materialKey);
    if (!visual)
        return nullptr;
    visual->get_transform()->SetParent(anchor, false);
    GameObjectUtil::SetLayerRecursively(visual->get_gameObject(), get_gameObject()->get_layer());
    ApplyPreviewMaterials(visual);
    visual->SetVisible(m_Visible);
    Log("Character view: " + m_CharacterName + " wears " + key + " on " + OrvanEngine::ToUTF8(anchor->get_name()));
    return visual;
}

void CharacterView::RefreshSlot1Visual()
{
    ResolveAttachPoints();
    if (!m_SlotOneAnchor)
        return;
    const std::string key = character_view_detail::PartKey(character_view_detail::EquippedIn(m_Character, 1), 1);
    // With a weapon shown, the same key means nothing to do; with none shown, an empty key does. A
    // piece that could not be created leaves the slot empty, so the next refresh tries again.
    if (m_SlotOneVisual ? m_SlotOneVisual->get_AssetKey() == key : key.empty())
        return;
    if (m_SlotOneVisual)
        character_view_detail::Visuals().Release(m_SlotOneVisual);
    m_SlotOneVisual = HangVisual(key, std::string(), m_SlotOneAnchor);
    // A new weapon starts without its glow.
    if (ProceduralMeshEffect* glow = get_WeaponGlow())
        glow->Hide();
}

void CharacterView::RefreshSlot2Visuals()
{
    ResolveAttachPoints();
    if (m_SlotTwoAnchors.empty())
        return;
    const ItemStackRef stack = character_view_detail::EquippedIn(m_Character, 2);
    // Compared by item id, not by asset key, because one armour makes several pieces.
    // m_SlotTwoShown tells an id that was really put on from the cleared one.
    if (stack && m_SlotTwoShown && stack->ItemId == m_SlotTwoItemId)
        return;
    for (const OrvanEngine::Ref<EquipmentVisual>& v : m_SlotTwoVisuals)
        if (v)
            character_view_detail::Visuals().Release(v);
    m_SlotTwoVisuals.clear();
    m_SlotTwoItemId.clear();
    m_SlotTwoShown = false;
    if (!stack)
        return;
    // The first piece goes on the anchor of kind 2, never on the kind-0 anchor heading the list.
    const OrvanEngine::Ref<OrvanEngine::Transform> firstAnchor = m_AttachPoints->GetAnchor(2);
    // Animators start over only when this piece was hung; an armour with nothing but the other
    // pieces leaves them running. m_AttachPoints is set here, since the anchor list can only be
    // filled from it.
    if (const OrvanEngine::Ref<EquipmentVisual> first = HangVisual(character_view_detail::PartKey(stack, 4), std::string(), firstAnchor))
    {
        m_SlotTwoVisuals.push_back(first);
        if (const OrvanEngine::Ref<AnimationPlayer> player = Hud::FindLegacyView(get_gameObject()))
            player->RefreshStates();
        ReinitializeAnimators();
    }
    const std::string key = character_view_detail::PartKey(stack, 3);
    const std::string material = stack->get_Item() ? stack->get_Item()->MaterialName(3) : std::string();
    // Starts at 1 to pass over the kind-0 anchor. With anchors of kinds 0, 3 and 4 the same piece
    // hangs on 3 and on 4; with 0 and 4 it hangs on 4 alone.
    for (size_t i = 1; i < m_SlotTwoAnchors.size() && i < 3; ++i)
        if (const OrvanEngine::Ref<EquipmentVisual> more = HangVisual(key, material, m_SlotTwoAnchors[i]))
            m_SlotTwoVisuals.push_back(more);
    m_SlotTwoItemId = stack->ItemId;
    m_SlotTwoShown = true;
}

// The old piece is released and cleared before the empty-slot and missing-key exits, so neither
// can leave the last charm hanging.
void CharacterView::RefreshSlot3Visual()
{
    ResolveAttachPoints();
    if (!m_SlotThreeAnchor)
        return;
    const ItemStackRef stack = character_view_detail::EquippedIn(m_Character, 3);
    const std::string key = character_view_detail::PartKey(stack, 5);
    if (m_SlotThreeVisual && m_SlotThreeVisual->get_AssetKey() == key)
        return;
    if (m_SlotThreeVisual)
        character_view_detail::Visuals().Release(m_SlotThreeVisual);
    m_SlotThreeVisual = nullptr;
    if (!stack)
        return;
    // A charm worn without a piece of its own is an error of the item's data; an empty slot is not.
    if (key.empty())
    {
        LogError("Character view: the charm " + stack->ItemId + " of " + m_CharacterName + " has no visual key");
        return;
    }
    m_SlotThreeVisual = HangVisual(key, std::string(), m_SlotThreeAnchor);
}

// Fills each material slot of the model from the item worn in its equipment slot, or puts the
// model's own material back. A material loaded for an item is the view's to destroy when replaced;
// the default and the shared menu variants are not, which is why both are tested before each
// Destroy.
void CharacterView::RefreshItemMaterials()
{
    ResolveAttachPoints();
    if (!m_AttachPoints || !m_Character)
        return;
    const Inventory* inventory = ServiceRegistry::get_Inventory();
    const std::shared_ptr<MaterialSwapper> swapper = Ui::ServiceRegistry::Get<MaterialSwapper>(Ui::UiService::MaterialSwapper);
    const int32_t count = m_AttachPoints->get_MaterialSlotCount();
    for (int32_t slot = 1; slot <= 3; ++slot)
    {
        const ItemStackRef stack = character_view_detail::EquippedIn(m_Character, slot);
        const Item* item = stack ? stack->get_Item().get() : nullptr;
        for (int32_t i = 0; i < count; ++i)
        {
            const ModelAttachPoints::MaterialSlot* entry = m_AttachPoints->GetMaterialSlot(i);
            // An inactive renderer is passed over and keeps its material until a refresh finds it
            // active.
            if (!entry || entry->slot != slot || !entry->renderer || !entry->renderer->get_gameObject()->get_activeInHierarchy())
                continue;
            const OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>> materials = entry->renderer->get_sharedMaterials();
            if (!materials || entry->materialIndex >= materials->Length())
                continue;
            OrvanEngine::Ref<OrvanEngine::Material>& current = (*materials)[entry->materialIndex];
            if (item && item->ResourceNames && !item->ResourceNames->empty())
            {
                // The item's last material goes; the model's own and shared menu variants stay.
                if (current && current != entry->defaultMaterial && !MaterialSwapper::IsVariant(current))
                    OrvanEngine::Object::Destroy(current);
                OrvanEngine::Ref<OrvanEngine::Material> loaded = inventory ? SoftCast<OrvanEngine::Material>(inventory->LoadItemResource(*item, entry->part)) : nullptr;
                // An item without a material for this part leaves the model's own, never an empty slot.
                if (!loaded)
                {
                    if (!item->MaterialName(entry->part).empty())
                        LogError("Character view: no material Items/" + item->MaterialName(entry->part) + " of " + stack->ItemId + " on " + m_CharacterName);
                    loaded = entry->defaultMaterial;
                }
                // In a preview the slot gets the swapper's variant of the loaded material. Without
                // a swapper the loaded material itself is used, as in the fight.
                current = m_Preview && swapper ? swapper->GetPreviewVariant(loaded) : loaded;
            }
            else
            {
                if (current && current != entry->defaultMaterial && !MaterialSwapper::IsVariant(current))
                    OrvanEngine::Object::Destroy(current);
                // A menu's model keeps its menu look in the slot too.
                current = m_Preview && swapper ? swapper->GetPreviewVariant(entry->defaultMaterial) : entry->defaultMaterial;
            }
            entry->renderer->set_sharedMaterials(materials);
        }
    }
}

// RefreshSlot2Visuals adds only pieces that were really hung, so an empty entry in the armour list
// is reported as an error; the single slots may well be empty.
void CharacterView::ShowVisuals(bool visible)
{
    if (m_SlotOneVisual)
        m_SlotOneVisual->SetVisible(visible);
    for (const OrvanEngine::Ref<EquipmentVisual>& v : m_SlotTwoVisuals)
    {
        if (!v)
            LogError("Character view: an empty armour piece on " + m_CharacterName);
        else
            v->SetVisible(visible);
    }
    if (m_SlotThreeVisual)
        m_SlotThreeVisual->SetVisible(visible);
}

// Releases the pieces, then clears the references and the armour's id, so the next binding starts
// as if nothing had been worn. The service is looked up only when something is worn.
void CharacterView::ReleaseVisuals()
{
    const bool any = m_SlotOneVisual || m_SlotThreeVisual || !m_SlotTwoVisuals.empty();
    if (any)
    {
        CharacterVisuals& service = character_view_detail::Visuals();
        service.Release(m_SlotOneVisual);
        for (const OrvanEngine::Ref<EquipmentVisual>& v : m_SlotTwoVisuals)
            service.Release(v);
        service.Release(m_SlotThreeVisual);
    }
    m_SlotOneVisual = m_SlotThreeVisual = nullptr;
    m_SlotTwoVisuals.clear();
    m_SlotTwoItemId.clear();
    m_SlotTwoShown = false;
    // The model's own materials back in its slots; an item's loaded copy goes.
    if (!m_AttachPoints)
        return;
    for (int32_t i = 0; i < m_AttachPoints->get_MaterialSlotCount(); ++i)
    {
        const ModelAttachPoints::MaterialSlot* entry = m_AttachPoints->GetMaterialSlot(i);
        const auto materials = entry && entry->renderer ? entry->renderer->get_sharedMaterials() : nullptr;
        if (!materials || entry->materialIndex >= materials->Length())
            continue;
        OrvanEngine::Ref<OrvanEngine::Material>& current = (*materials)[entry->materialIndex];
        // A slot already showing its default needs no write. Past this point the material came
        // from an item or is a menu variant, and only the first kind is destroyed, as other models
        // may share a variant.
        if (current == entry->defaultMaterial)
            continue;
        if (current && !MaterialSwapper::IsVariant(current))
            OrvanEngine::Object::Destroy(current);
        current = entry->defaultMaterial;
        entry->renderer->set_sharedMaterials(materials);
    }
}
} // namespace Game

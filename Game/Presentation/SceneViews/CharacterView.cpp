#include "Game/Presentation/SceneViews/CharacterView.h"

#include "Game/Hud/CharacterViews/CharacterModel.h"
#include "Game/Hud/CharacterViews/CharacterSoundView.h"
#include "Game/Hud/CharacterViews/CombatFeedbackView.h"
#include "Game/Hud/CharacterViews/LegacyCombatViews.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Combat/StatusWatcher.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Presentation/Effects/EffectsManager.h"
#include "Game/Presentation/SceneViews/BlobShadow.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"

namespace Game
{
OrvanEngine::Ref<CharacterView> CharacterView::Make(const std::string& modelKey, const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    // A character's model comes from the model factory; a key outside its folder is a plain prefab.
    const std::string folder = Hud::CharacterModelFactory::kModelFolder;
    if (!modelKey.empty() && ResourceUtil::LoadAny(modelKey))
    {
        if (modelKey.compare(0, folder.size(), folder) == 0)
        {
            if (const OrvanEngine::Ref<Hud::CharacterModel> model = Hud::CharacterModelFactory::Create(modelKey.substr(folder.size()), std::string()))
                go = model->get_gameObject();
        }
        else if (const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = SoftCast<OrvanEngine::GameObject>(ResourceUtil::LoadAny(modelKey)))
            go = CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(prefab), "OrvanEngine.GameObject");
    }
    // A character without a model still has its view, an empty one.
    if (!go)
        go = OrvanEngine::New<OrvanEngine::GameObject>("View");
    if (parent)
        go->get_transform()->SetParent(parent, false);
    const OrvanEngine::Ref<CharacterView> view = GameObjectUtil::GetOrAddComponent<CharacterView>(go);
    view->set_ModelKey(modelKey);
    // A model that brings no shadow of its own gets the shared one.
    if (!go->GetComponentInChildren<BlobShadow>(true))
        BlobShadow::Attach(go->get_transform());
    return view;
}

void CharacterView::Setup(Character* character, bool preview)
{
    m_Character = character;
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
    // On the ground in the fight, never under a model shown in a menu.
    if (!m_BlobShadow)
        m_BlobShadow = get_gameObject()->GetComponentInChildren<BlobShadow>(true);
    if (m_BlobShadow)
        m_BlobShadow->SetShown(character && !preview);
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
}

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
    m_Character = nullptr;
    m_Mover = nullptr;
    m_CharacterName.clear();
}

bool CharacterView::get_IsBound() const { return m_Character && m_Mover && m_Mover->get_Character() == m_Character; }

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

void CharacterView::SetVisible(bool visible)
{
    m_Visible = visible;
    // A held model is shown by what holds it: a body diving into the camera stays drawn.
    if (m_Held)
        return;
    if (const OrvanEngine::Ref<Hud::CharacterModel> model = get_gameObject()->GetComponent<Hud::CharacterModel>())
        model->SetVisible(visible);
}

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
    RefreshFlash(delta, timeScale);
    const OrvanEngine::Ref<OrvanEngine::Transform> body = m_Mover->get_Transform();
    const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
    if (m_HopDuration > 0)
    {
        // While it hops only the ground place follows the mover; the facing stays.
        const OrvanEngine::Vector3 ground = body->get_position();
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
        m_ScaleElapsed = std::min(m_ScaleDuration, m_ScaleElapsed + std::max(0.0f, delta));
        const float s = m_ScaleFrom + (m_ScaleTo - m_ScaleFrom) * (m_ScaleElapsed / m_ScaleDuration);
        own->set_localScale(OrvanEngine::Vector3(s, s, s));
    }
}
} // namespace Game

namespace Game
{
float CharacterView::HopCurve(float progress)
{
    const float p = std::clamp(progress, 0.0f, 1.0f);
    const float e = p > 0.75f ? std::min(1.0f, p * 1.2f) : p;
    // sin(pi) is a hair below 0 in floats: the landing is on the ground, not under it.
    return std::max(0.0f, std::sin(e * 3.14159265f));
}

void CharacterView::Hop(float duration, float height)
{
    if (m_HopDuration > 0 || !(duration > 0) || !(height > 0) || !std::isfinite(duration) || !std::isfinite(height) || m_Preview || !m_Character)
        return;
    m_HopDuration = duration;
    m_HopElapsed = 0;
    m_HopHeight = height;
}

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

bool CharacterView::IsFollowedBy(const OrvanEngine::Ref<OrvanEngine::Transform>& target) const
{
    if (!target)
        return false;
    if (target == get_transform())
        return true;
    return m_Mover && target == m_Mover->get_Transform();
}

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
            const OrvanEngine::Ref<OrvanEngine::Material> source = (*record.base)[i];
            OrvanEngine::Ref<OrvanEngine::Material> copy = source ? OrvanEngine::New<OrvanEngine::Material>(source) : OrvanEngine::Ref<OrvanEngine::Material>();
            (*record.flash)[i] = copy;
            record.colours.push_back(source ? source->get_color() : OrvanEngine::Color(1, 1, 1, 1));
        }
        m_FlashRecords.push_back(std::move(record));
    }
}

bool CharacterView::GetModelBounds(OrvanEngine::Bounds& out) const
{
    bool any = false;
    for (const FlashRecord& record : m_FlashRecords)
    {
        if (!record.renderer || !record.renderer->get_enabled() || !record.renderer->get_gameObject()->get_activeInHierarchy())
            continue;
        const OrvanEngine::Bounds b = record.renderer->get_bounds();
        if (!any)
            out = b;
        else
            out.Encapsulate(b);
        any = true;
    }
    return any;
}

OrvanEngine::Vector3 CharacterView::NearSurfacePoint(const OrvanEngine::Bounds& box, OrvanEngine::Vector3 eye, float margin)
{
    const OrvanEngine::Vector3 c = box.center, e = box.extents;
    OrvanEngine::Vector3 d = eye - c;
    const float length = d.get_magnitude();
    if (!(length > 1e-6f) || !std::isfinite(length))
        return OrvanEngine::Vector3(c.x, c.y + e.y + margin, c.z);
    d = d * (1.0f / length);
    // The nearest face the ray crosses; an eye inside the box sees the point at the eye.
    float t = length;
    const float axes[3][2] = {{d.x, e.x}, {d.y, e.y}, {d.z, e.z}};
    for (const auto& [dir, extent] : axes)
        if (std::fabs(dir) > 1e-6f)
            t = std::min(t, extent / std::fabs(dir));
    return c + d * std::min(t + margin, length);
}

void CharacterView::SetFlashMaterials(bool on)
{
    if (m_FlashApplied == on)
        return;
    if (on && !m_FlashBuilt)
        BuildFlashRecords();
    m_FlashApplied = on;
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

void CharacterView::RefreshFlash(float delta, float timeScale)
{
    // The hit flash's time runs under a status too: it ends on its own time.
    float alpha = -1;
    if (m_FlashTime >= 0)
    {
        // Flash time runs by the frame's (scaled) time once more scaled: a slowed fight flashes longer.
        m_FlashTime += std::max(0.0f, delta) * std::max(0.0f, timeScale);
        alpha = HitFlashAlpha(m_FlashTime);
        if (alpha < 0)
            m_FlashTime = -1;
    }
    m_FlashState = PickFlash(m_Character && m_Character->IsStunned, m_StatusEffect, alpha >= 0);
    SetFlashMaterials(m_FlashState != FlashState::None);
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

void CharacterView::WriteFlashColour(const OrvanEngine::Color& colour, float strength)
{
    for (const FlashRecord& record : m_FlashRecords)
        for (int32_t i = 0; record.flash && i < record.flash->Length(); ++i)
            if (const OrvanEngine::Ref<OrvanEngine::Material> m = (*record.flash)[i])
                m->set_color(FlashBlend(record.colours[static_cast<size_t>(i)], colour, strength));
}

OrvanEngine::Color CharacterView::FlashBlend(const OrvanEngine::Color& own, const OrvanEngine::Color& hit, float alpha)
{
    return OrvanEngine::Color(own.r + (hit.r - own.r) * alpha, own.g + (hit.g - own.g) * alpha, own.b + (hit.b - own.b) * alpha, own.a);
}
} // namespace Game

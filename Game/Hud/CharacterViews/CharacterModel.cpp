/*
 * Builds character models from prefabs and controls how they are drawn. The factory instantiates a
 * prefab, has the model collect its renderers and particle systems, puts an optional material on
 * them and then builds tintable copies of whatever materials the renderers hold at that point.
 * After that, SetVisible works on the collected parts, while SetSwapped exchanges the renderers'
 * materials for the copies and ApplyTint colours those. CharacterMaterialTable is a separate
 * component that resolves chosen renderer slots to materials on waking and looks up others by id.
 */
#include "Game/Hud/CharacterViews/CharacterModel.h"
#include "Game/Hud/CharacterViews/HeroCombatAnimator.h"

#include <algorithm>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Hud/CharacterViews/LegacyCombatViews.h"
#include "Game/Presentation/SceneViews/BlobShadow.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ParticleSystem.h"

namespace Game::Hud
{
namespace charactermodel_detail
{
// The clip names the model's legacy players play: their tables' and the hit view's fixed ones.
std::vector<std::string> PlayedClipNames(const OrvanEngine::Ref<OrvanEngine::GameObject>& go)
{
    // Tables, entries and clip names may each be null and are skipped. Names may repeat in the
    // result, which does no harm as it is merely searched.
    std::vector<std::string> names;
    for (const OrvanEngine::Ref<LegacyCombatView>& view : go->GetComponentsInChildren<LegacyCombatView>(true))
        for (const auto& list : {view->loops, view->oneShots})
            for (int32_t i = 0; list && i < list->Length(); ++i)
                if (const OrvanEngine::Ref<LegacyClipEntry> entry = (*list)[i]; entry && entry->clips)
                    for (int32_t j = 0; j < entry->clips->Length(); ++j)
                        if ((*entry->clips)[j])
                            names.push_back((*entry->clips)[j]->ToUTF8());
    for (const OrvanEngine::Ref<HeroCombatAnimator>& hero : go->GetComponentsInChildren<HeroCombatAnimator>(true))
    {
        if (hero->locomotion)
            for (const OrvanEngine::Ref<LocomotionClipEntry>& entry : *hero->locomotion)
                if (entry && entry->clips)
                    for (const OrvanEngine::Ref<OrvanEngine::String>& clip : *entry->clips)
                        if (clip)
                            names.push_back(clip->ToUTF8());
        if (hero->oneShots)
            for (const OrvanEngine::Ref<OneShotClipEntry>& entry : *hero->oneShots)
                if (entry && entry->clips)
                    for (const OrvanEngine::Ref<OrvanEngine::String>& clip : *entry->clips)
                        if (clip)
                            names.push_back(clip->ToUTF8());
    }
    // The hit view keeps its clip names as constants and not in a table, so its presence alone
    // adds all three.
    if (go->GetComponentInChildren<LegacyHitReactionView>(true))
        for (const char* name : {LegacyHitReactionView::kStandClip, LegacyHitReactionView::kMoveClip, LegacyHitReactionView::kHitClip})
            names.emplace_back(name);
    return names;
}
} // namespace charactermodel_detail

void CharacterModel::Awake() { Collect(); }

// Used in log lines. Until the factory has set a model name, the object's own name stands in.
std::string CharacterModel::Label() const { return m_ModelName.empty() ? get_gameObject()->get_name()->ToUTF8() : m_ModelName; }

void CharacterModel::Collect()
{
    // Both Awake and the factory call this; without the flag a second call would list the parts
    // twice.
    if (m_Collected)
        return;
    m_Collected = true;
    m_ModelTransform = get_transform();
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : GetComponentsInChildren<OrvanEngine::Renderer>(false))
        // The ground shadow is the view's, not a part of the body: it keeps its colour and showing.
        if (r && !r->get_gameObject()->GetComponent<BlobShadow>())
            m_Renderers.push_back(r);
    // Effects under the model change layer with it; their renderers are gathered above too.
    for (const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& p : GetComponentsInChildren<OrvanEngine::ParticleSystem>(false))
        m_LayerObjects.emplace_back(p.Get());
    StripLegacyClips();
}

void CharacterModel::StripLegacyClips()
{
    // Matched against the state's name below, not the clip's: a state called "run" is kept if a
    // player names "run", whatever its clip is called.
    const std::vector<std::string> played = charactermodel_detail::PlayedClipNames(get_gameObject());
    for (const OrvanEngine::Ref<OrvanEngine::Animation>& animation : GetComponentsInChildren<OrvanEngine::Animation>(true))
    {
        // Gathered first: removing a clip renumbers the states.
        std::vector<OrvanEngine::Ref<OrvanEngine::AnimationClip>> clips;
        const int32_t n = animation->GetStateCount();
        for (int32_t i = 0; i < n; ++i)
        {
            const OrvanEngine::Ref<OrvanEngine::AnimationState> state = animation->GetStateAtIndex(i);
            const OrvanEngine::Ref<OrvanEngine::AnimationClip> clip = state ? state->get_clip() : nullptr;
            if (!clip || std::find(played.begin(), played.end(), state->get_name()->ToUTF8()) != played.end())
                continue;
            // Two states can share one clip; it is gathered once so that RemoveClip is not called
            // again for it.
            if (std::find(clips.begin(), clips.end(), clip) == clips.end())
                clips.push_back(clip);
        }
        for (const OrvanEngine::Ref<OrvanEngine::AnimationClip>& clip : clips)
            animation->RemoveClip(clip);
    }
}

void CharacterModel::SetVisible(bool visible)
{
    // Recorded before the parts are touched, so get_IsVisible gives the last request even when
    // some parts turn out to be gone.
    m_Visible = visible;
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : m_Renderers)
    {
        // A destroyed renderer is logged and passed over, so the remaining ones still change.
        if (!r)
        {
            LogError("Character model " + Label() + ": a renderer is gone");
            continue;
        }
        r->set_enabled(visible);
    }
    for (const OrvanEngine::Ref<OrvanEngine::Component>& c : m_LayerObjects)
    {
        if (!c || !c->get_gameObject())
        {
            LogError("Character model " + Label() + ": a layer object is gone");
            continue;
        }
        // Works on the whole subtree of the particle system's object: everything below it goes to
        // layer 0 or 2, whatever layer it had before.
        GameObjectUtil::SetLayerRecursively(c->get_gameObject(), visible ? kVisibleLayer : kHiddenLayer);
    }
}

void CharacterModel::BuildSwapMaterials()
{
    // Once per model: a second build would orphan the copies a swapped renderer holds.
    if (!m_SwapSets.empty())
        return;
    // The shader may not be found; the copies then keep the shader of their source.
    const OrvanEngine::Ref<OrvanEngine::Shader> shader = OrvanEngine::Shader::Find(kSwapShader);
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : m_Renderers)
    {
        if (!r)
            continue;
        MaterialSwapSet set;
        set.renderer = r;
        set.saved = r->get_sharedMaterials();
        const int32_t n = set.saved ? set.saved->Length() : 0;
        // Same length as the saved array, so copy i stands for material i. With three materials
        // and the second missing, slots 0 and 2 get copies and slot 1 stays null.
        set.replacements = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>>(n);
        for (int32_t i = 0; i < n; ++i)
        {
            const OrvanEngine::Ref<OrvanEngine::Material> source = (*set.saved)[i];
            if (!source)
            {
                LogError("Character model " + Label() + ": material " + std::to_string(i) + " of " + r->get_gameObject()->get_name()->ToUTF8() + " is missing");
                continue;
            }
            // A copy of its own lets the tint change this model without recolouring others that
            // share the source material.
            const OrvanEngine::Ref<OrvanEngine::Material> copy = OrvanEngine::New<OrvanEngine::Material>(source);
            copy->set_name(source->get_name()->ToUTF8() + kSwapSuffix);
            // A shader change drops the values it does not share: they are copied again after it.
            if (shader && copy->get_shader() != shader)
            {
                copy->set_shader(shader);
                copy->CopyPropertiesFromMaterial(source);
            }
            (*set.replacements)[i] = copy;
        }
        m_SwapSets.push_back(std::move(set));
    }
}

void CharacterModel::SetSwapped(bool on)
{
    // This check protects the saved materials: a second call with true would read the copies back
    // from the renderer and save them as the originals, and the swap could no longer be undone.
    if (on == m_Swapped)
        return;
    for (MaterialSwapSet& set : m_SwapSets)
    {
        if (!set.renderer)
            continue;
        // Read again at swap time and not taken from the build, so a material put on the renderer
        // in between comes back when the swap ends.
        if (on)
            set.saved = set.renderer->get_sharedMaterials();
        set.renderer->set_sharedMaterials(on ? set.replacements : set.saved);
    }
    m_Swapped = on;
}

// SetTint just stores the colour and SetSwapped does not apply it, so a caller has to swap on and
// then call this to make a tint show. While unswapped the call does nothing, and the copies keep
// the last colour they were given.
void CharacterModel::ApplyTint()
{
    if (!m_Swapped)
        return;
    for (const MaterialSwapSet& set : m_SwapSets)
        for (int32_t i = 0; set.replacements && i < set.replacements->Length(); ++i)
            if (const OrvanEngine::Ref<OrvanEngine::Material> m = (*set.replacements)[i])
                m->set_color(m_Tint);
}

// The order of steps matters. Collect comes first because the material loop walks the renderers it
// gathers, and BuildSwapMaterials comes last because it copies what the renderers hold: built
// earlier, the tintable copies would show the prefab's materials and not the named one.
OrvanEngine::Ref<CharacterModel> CharacterModelFactory::Create(const std::string& modelName, const std::string& materialName)
{
    const std::string path = kModelFolder + modelName;
    const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = SoftCast<OrvanEngine::GameObject>(ResourceUtil::LoadAny(path));
    if (!prefab)
    {
        LogError("Character models: no model " + path);
        return nullptr;
    }
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(prefab), "OrvanEngine.GameObject");
    OrvanEngine::Ref<CharacterModel> model = go->GetComponent<CharacterModel>();
    if (!model)
    {
        LogWarning("Character models: " + path + " has no CharacterModel at its root; one is added");
        model = go->AddComponent<CharacterModel>();
    }
    // Does nothing if the model's Awake has already collected the parts.
    model->Collect();
    model->set_ModelName(modelName);
    if (!materialName.empty())
    {
        // A missing material is logged but does not fail the call; the model comes back with the
        // prefab's own materials.
        const OrvanEngine::Ref<OrvanEngine::Material> loaded = SoftCast<OrvanEngine::Material>(ResourceUtil::LoadAny(kMaterialFolder + materialName));
        if (!loaded)
            LogError("Character models: no material " + std::string(kMaterialFolder) + materialName + " for " + modelName);
        else
        {
            // One copy serves all of this model's renderers and leaves the loaded asset untouched.
            const OrvanEngine::Ref<OrvanEngine::Material> copy = OrvanEngine::New<OrvanEngine::Material>(loaded);
            for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : model->get_Renderers())
                if (r)
                {
                    // The new array replaces the renderer's whole list: one that had three
                    // materials ends up with this single one.
                    const OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>> one = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>>(1);
                    (*one)[0] = copy;
                    r->set_sharedMaterials(one);
                }
        }
    }
    model->BuildSwapMaterials();
    return model;
}

void CharacterModelFactory::Destroy(const OrvanEngine::Ref<CharacterModel>& model)
{
    if (!model)
        return;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = model->get_gameObject();
    // Detached before the destroy call, so the former parent no longer counts it among its
    // children, whenever the engine carries the destroy out.
    go->get_transform()->SetParent(nullptr);
    OrvanEngine::Object::Destroy(go);
}

// The slot materials are read once, on waking. A later change of a renderer's materials, such as a
// tint swap, does not reach them.
void CharacterMaterialTable::Awake()
{
    for (int32_t i = 0; slots && i < slots->Length(); ++i)
    {
        const OrvanEngine::Ref<CharacterMaterialSlot> slot = (*slots)[i];
        // An empty slot or one without a renderer is passed over with no log line.
        if (!slot || !slot->renderer)
            continue;
        const auto shared = slot->renderer->get_sharedMaterials();
        // The data build refuses such a slot; one that slips through is left empty, not read past the end.
        if (!shared || slot->index < 0 || slot->index >= shared->Length())
        {
            LogError("Material table of " + get_gameObject()->get_name()->ToUTF8() + ": slot " + std::to_string(i) + " names material " + std::to_string(slot->index) + " of a renderer with " + std::to_string(shared ? shared->Length() : 0));
            slot->material = nullptr;
            continue;
        }
        // The index is within range here: a renderer with 2 materials accepts 0 and 1.
        slot->material = (*shared)[slot->index];
    }
}

// A linear search in which the first entry with the id wins, even if its material is null; a later
// duplicate is never reached. Null therefore means either no such id or an entry with nothing in
// it, and HasMaterial answers false for both.
OrvanEngine::Ref<OrvanEngine::Material> CharacterMaterialTable::GetMaterial(int32_t id) const
{
    for (int32_t i = 0; materials && i < materials->Length(); ++i)
        if (const OrvanEngine::Ref<CharacterMaterialEntry> e = (*materials)[i]; e && e->id == id)
            return e->material;
    return nullptr;
}

bool CharacterMaterialTable::HasMaterial(int32_t id) const { return static_cast<bool>(GetMaterial(id)); }

int32_t CharacterMaterialTable::SlotCount() const { return slots ? slots->Length() : 0; }

OrvanEngine::Ref<CharacterMaterialSlot> CharacterMaterialTable::GetSlot(int32_t index) const
{
    // Any index outside the table gives null, as does a table without slots. A null inside the
    // range is possible too, so callers must check the result either way.
    if (!slots || index < 0 || index >= slots->Length())
        return nullptr;
    return (*slots)[index];
}

void RegisterCharacterModelClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<CharacterModel>("Game", "CharacterModel").Base<OrvanEngine::MonoBehaviour>().Method("Awake", &CharacterModel::Awake);
    img.Class<CharacterMaterialEntry>("Game", "CharacterMaterialEntry", OrvanEngine::kScriptClassSerializable)
        .Field("id", &CharacterMaterialEntry::id)
        .Field("material", &CharacterMaterialEntry::material);
    // The slot's material is not registered as a field: CharacterMaterialTable::Awake fills it
    // from renderer and index.
    img.Class<CharacterMaterialSlot>("Game", "CharacterMaterialSlot", OrvanEngine::kScriptClassSerializable)
        .Field("renderer", &CharacterMaterialSlot::renderer)
        .Field("index", &CharacterMaterialSlot::index);
    img.Class<CharacterMaterialTable>("Game", "CharacterMaterialTable")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("materials", &CharacterMaterialTable::materials)
        .Field("slots", &CharacterMaterialTable::slots)
        .Method("Awake", &CharacterMaterialTable::Awake);
}
} // namespace Game::Hud

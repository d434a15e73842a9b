/*
 * Turns the names stored on a model into transforms and renderer slots, and makes the pieces a
 * character wears. ModelAttachPoints resolves its names once, at the first query, and answers from
 * its lists afterwards. CharacterVisuals copies a prefab, puts the item's material on it, and only
 * then lets EquipmentVisual record its renderers; Release undoes the flash and the glow before
 * destroying the piece. For a hit flash, EquipmentVisual swaps whole material arrays between the
 * ones in place and its own copies.
 */
#include "Game/Presentation/SceneViews/EquipmentVisuals.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"

namespace Game
{
namespace equipment_visual_detail
{
// The match nearest the root wins, and the root itself is never matched. If the root has children
// A and Hand, and A has its own Hand, the list runs root, A, Hand, A's Hand, so the root's child
// is returned. The root must be set, as its children are read without a check.
OrvanEngine::Ref<OrvanEngine::Transform> FindByName(const OrvanEngine::Ref<OrvanEngine::Transform>& root, const std::string& name)
{
    // Breadth first over an explicit list: a deep rig needs no recursion.
    std::vector<OrvanEngine::Ref<OrvanEngine::Transform>> open{root};
    for (size_t i = 0; i < open.size(); ++i)
    {
        // Held by value because the push_back below can move the list's storage.
        const OrvanEngine::Ref<OrvanEngine::Transform> t = open[i];
        if (i > 0 && OrvanEngine::ToUTF8(t->get_name()) == name)
            return t;
        for (int32_t c = 0; c < t->get_childCount(); ++c)
            open.push_back(t->GetChild(c));
    }
    return nullptr;
}
} // namespace equipment_visual_detail

void ModelAttachPoints::Resolve()
{
    if (m_Resolved)
        return;
    // Set before the lookups and not cleared again, so a name that finds nothing now stays missing
    // even if a matching child is added later.
    m_Resolved = true;
    const OrvanEngine::Ref<OrvanEngine::Transform> root = get_transform();
    if (anchors)
        for (const OrvanEngine::Ref<ModelAnchor>& a : *anchors)
        {
            if (!a || !a->anchorName)
                continue;
            const std::string name = OrvanEngine::ToUTF8(a->anchorName);
            // Several anchors of one kind are all kept in authored order, which is what lets
            // GetAnchor return the first.
            if (const OrvanEngine::Ref<OrvanEngine::Transform> t = equipment_visual_detail::FindByName(root, name))
                m_Anchors.emplace_back(a->kind, t);
            else
                LogWarning("Attach points: " + OrvanEngine::ToUTF8(get_gameObject()->get_name()) + " has no " + name + " for anchor kind " + std::to_string(a->kind));
        }
    if (materialSlots)
        for (const OrvanEngine::Ref<ModelMaterialSlot>& s : *materialSlots)
        {
            if (!s || !s->rendererName)
                continue;
            const std::string name = OrvanEngine::ToUTF8(s->rendererName);
            const OrvanEngine::Ref<OrvanEngine::Transform> t = equipment_visual_detail::FindByName(root, name);
            // The renderer has to sit on the named transform itself; its children aren't searched.
            const OrvanEngine::Ref<OrvanEngine::Renderer> renderer = t ? t->get_gameObject()->GetComponent<OrvanEngine::Renderer>() : nullptr;
            const auto materials = renderer ? renderer->get_sharedMaterials() : nullptr;
            // With two materials on the renderer, indexes 0 and 1 pass, while 2 or -1 is logged
            // and left out.
            if (!materials || s->materialIndex < 0 || s->materialIndex >= materials->Length())
            {
                LogWarning("Attach points: " + OrvanEngine::ToUTF8(get_gameObject()->get_name()) + " has no material " + std::to_string(s->materialIndex) + " on " + name);
                continue;
            }
            // Left-out entries leave no gap, so the indexes GetMaterialSlot takes count resolved
            // slots and can differ from positions in materialSlots.
            m_Slots.push_back(MaterialSlot{s->slot, s->part, renderer, s->materialIndex, (*materials)[s->materialIndex]});
        }
}

OrvanEngine::Ref<OrvanEngine::Transform> ModelAttachPoints::GetAnchor(int32_t kind)
{
    Resolve();
    // An anchor whose transform is no longer set is passed over, and a later one of the same kind
    // can still answer.
    for (const auto& [k, t] : m_Anchors)
        if (k == kind && t)
            return t;
    return nullptr;
}

int32_t ModelAttachPoints::get_MaterialSlotCount()
{
    Resolve();
    return static_cast<int32_t>(m_Slots.size());
}

// The pointer leads into m_Slots. It stays good while the component lives because Resolve fills
// that list only once; an index out of range gives null.
const ModelAttachPoints::MaterialSlot* ModelAttachPoints::GetMaterialSlot(int32_t index)
{
    Resolve();
    return index >= 0 && index < static_cast<int32_t>(m_Slots.size()) ? &m_Slots[static_cast<size_t>(index)] : nullptr;
}

void EquipmentVisual::Build(std::string key)
{
    m_AssetKey = std::move(key);
    m_Renderers.clear();
    m_Records.clear();
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& renderer : get_gameObject()->GetComponentsInChildren<OrvanEngine::Renderer>(true))
    {
        if (!renderer)
            continue;
        m_Renderers.push_back(renderer);
        Record record;
        record.renderer = renderer;
        record.base = renderer->get_sharedMaterials();
        const int32_t n = record.base ? record.base->Length() : 0;
        // The flash array and the colours keep the length and order of the base array, so one
        // index serves all three. A base of {A, null} gives copies {A's copy, null} and colours
        // {A's colour, white}, the white only holding the place.
        record.flash = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>>(n);
        for (int32_t i = 0; i < n; ++i)
        {
            const OrvanEngine::Ref<OrvanEngine::Material> source = (*record.base)[i];
            (*record.flash)[i] = source ? OrvanEngine::New<OrvanEngine::Material>(source) : OrvanEngine::Ref<OrvanEngine::Material>();
            record.colours.push_back(source ? source->get_color() : OrvanEngine::Color(1, 1, 1, 1));
        }
        m_Records.push_back(std::move(record));
    }
}

ProceduralMeshEffect* EquipmentVisual::get_Glow()
{
    if (!m_Glow)
        m_Glow = get_gameObject()->GetComponentInChildren<ProceduralMeshEffect>(true);
    return m_Glow.Get();
}

void EquipmentVisual::SetVisible(bool visible)
{
    m_Visible = visible;
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& renderer : m_Renderers)
        if (renderer)
            renderer->set_enabled(visible);
    // Only hiding touches the glow; showing the piece again turns its renderers on and leaves the
    // glow as it is.
    if (!visible && m_Glow)
        m_Glow->Hide();
}

void EquipmentVisual::SetFlash(bool on)
{
    // This check is needed for correctness: a second switch-on would read the flash copies back as
    // the base, and the flash would then end on them.
    if (m_Flash == on)
        return;
    m_Flash = on;
    for (Record& record : m_Records)
    {
        if (!record.renderer)
            continue;
        // The materials in place now (an item's or a menu's) are what the flash ends on.
        if (on)
            record.base = record.renderer->get_sharedMaterials();
        // Materials put on a renderer while the flash is on are lost when it ends, since the base
        // taken at its start goes back.
        record.renderer->set_sharedMaterials(on ? record.flash : record.base);
    }
}

// Blends from the colours recorded in Build, not from the copies' present colour, so calling it
// every frame doesn't add tint on tint. It writes only to the copies and can be called before or
// after SetFlash.
void EquipmentVisual::SetFlashColor(const OrvanEngine::Color& colour, float strength)
{
    for (const Record& record : m_Records)
        for (int32_t i = 0; record.flash && i < record.flash->Length(); ++i)
            if (const OrvanEngine::Ref<OrvanEngine::Material> m = (*record.flash)[i])
                m->set_color(CharacterView::FlashBlend(record.colours[static_cast<size_t>(i)], colour, strength));
}

OrvanEngine::Ref<CharacterVisuals> CharacterVisuals::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    const OrvanEngine::Ref<CharacterVisuals> service = GameObjectUtil::CreatePersistentChild<CharacterVisuals>(parent);
    service->get_gameObject()->set_name("CharacterVisuals");
    return service;
}

CharacterVisuals* CharacterVisuals::Current()
{
    // The cast gives null both when nothing is registered and when the object is of another type.
    return dynamic_cast<CharacterVisuals*>(Ui::ServiceRegistry::GetObject(Ui::UiService::CharacterVisuals).Get());
}

OrvanEngine::Ref<EquipmentVisual> CharacterVisuals::CreateVisual(const std::string& key, const std::string& materialKey)
{
    const std::string path = kVisualFolder + key;
    // An empty key is never loaded; it ends in the same error as a missing prefab.
    const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = key.empty() ? nullptr : SoftCast<OrvanEngine::GameObject>(ResourceUtil::LoadAny(path));
    if (!prefab)
    {
        LogError("Equipment visuals: no visual " + path);
        return nullptr;
    }
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(prefab), "OrvanEngine.GameObject");
    go->set_name(key);
    if (!materialKey.empty())
    {
        const OrvanEngine::Ref<OrvanEngine::Material> material = SoftCast<OrvanEngine::Material>(ResourceUtil::LoadAny(std::string("Items/") + materialKey));
        // A missing material isn't fatal: the piece is still made and keeps its prefab's
        // materials.
        if (!material)
            LogError("Equipment visuals: no material Items/" + materialKey + " for " + key);
        else
            for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : go->GetComponentsInChildren<OrvanEngine::Renderer>(true))
                if (r)
                {
                    // Every material place gets the item's material: three places give an array of
                    // three, and a renderer with none still gets one, from max(1, 0).
                    const int32_t n = r->get_sharedMaterials() ? std::max(1, r->get_sharedMaterials()->Length()) : 1;
                    const auto all = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>>(n);
                    for (int32_t i = 0; i < n; ++i)
                        (*all)[i] = material;
                    r->set_sharedMaterials(all);
                }
    }
    const OrvanEngine::Ref<EquipmentVisual> visual = GameObjectUtil::GetOrAddComponent<EquipmentVisual>(go);
    // Build has to follow the material change, since it takes the flash copies and base colours
    // from whatever the renderers hold at that moment.
    visual->Build(key);
    ++m_Live;
    return visual;
}

void CharacterVisuals::Release(const OrvanEngine::Ref<EquipmentVisual>& visual)
{
    if (!visual)
        return;
    // Ended first so the renderers are back on their base materials before the piece is taken
    // apart.
    visual->SetFlash(false);
    if (ProceduralMeshEffect* glow = visual->get_Glow())
    {
        glow->Hide();
        glow->DestroyGeometry();
    }
    // Once detached, the piece is no longer found among the character's children, whenever the
    // destruction itself takes effect.
    visual->get_transform()->SetParent(OrvanEngine::Ref<OrvanEngine::Transform>(), false);
    OrvanEngine::Object::Destroy(visual->get_gameObject());
    // Pairs with the increment in CreateVisual, so a piece must be given back once, and only if it
    // was made there.
    --m_Live;
}

// Only the authored fields are named. What Resolve and Build work out isn't listed here and is
// found anew on each instance.
void RegisterEquipmentVisualClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<ModelAnchor>("Game", "ModelAnchor", OrvanEngine::kScriptClassSerializable)
        .Field("kind", &ModelAnchor::kind)
        .Field("anchorName", &ModelAnchor::anchorName);
    img.Class<ModelMaterialSlot>("Game", "ModelMaterialSlot", OrvanEngine::kScriptClassSerializable)
        .Field("slot", &ModelMaterialSlot::slot)
        .Field("part", &ModelMaterialSlot::part)
        .Field("rendererName", &ModelMaterialSlot::rendererName)
        .Field("materialIndex", &ModelMaterialSlot::materialIndex);
    img.Class<ModelAttachPoints>("Game", "ModelAttachPoints")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("anchors", &ModelAttachPoints::anchors)
        .Field("materialSlots", &ModelAttachPoints::materialSlots);
    img.Class<EquipmentVisual>("Game", "EquipmentVisual").Base<OrvanEngine::MonoBehaviour>();
    RegisterProceduralMeshEffectClasses(img);
    img.Class<CharacterVisuals>("Game", "CharacterVisuals").Base<OrvanEngine::MonoBehaviour>();
}
} // namespace Game

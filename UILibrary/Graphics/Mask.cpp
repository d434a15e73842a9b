/*
 * Draws a graphic's shape into the stencil buffer so that graphics nested below can be limited to
 * it. Mask::GetModifiedMaterial counts the masks above through MaskUtilities, takes two variants
 * from StencilMaterial, one that writes this mask's value and one that takes it away again, and
 * gives the second to the canvas renderer as pop material. StencilMaterial shares one counted list
 * between all callers, so each hold taken by Add has to be given back by Remove. Enabling or
 * disabling a mask notifies the components below it, and maskable graphics recount their depth
 * when their material is next built.
 */
#include "UILibrary/Graphics/Mask.h"

#include <string>

#include "ScriptApi/Application.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/ObjectPool.h"
#include "UILibrary/Graphics/RectMask2D.h"

namespace OrvanEngine::UI
{
namespace
{
// One cached variant of a base material. The base and the stencil settings form the key that Add
// searches by, and count is the number of holds not yet removed. useAlphaClip is not compared,
// since it follows from operation and writeMask, which are.
struct MatEntry
{
    Ref<Material> baseMat;
    Ref<Material> customMat;
    int32_t count = 0;
    int32_t stencilId = 0;
    StencilOp operation = StencilOp::Keep;
    CompareFunction compareFunction = CompareFunction::Always;
    int32_t readMask = 0;
    int32_t writeMask = 0;
    bool useAlphaClip = false;
    ColorWriteMask colorMask = ColorWriteMask::None;
};

std::vector<MatEntry>& StencilEntries()
{
    // Allocated once and never deleted, so the list stays usable for code that runs during static
    // destruction at exit.
    static std::vector<MatEntry>* const s_List = new std::vector<MatEntry>();
    return *s_List;
}

// These names go only into the label of a cached material, so an "Unknown" changes nothing in the
// stencil state itself.
const char* StencilOpName(StencilOp op)
{
    switch (op)
    {
    case StencilOp::Keep: return "Keep";
    case StencilOp::Zero: return "Zero";
    case StencilOp::Replace: return "Replace";
    }
    return "Unknown";
}

const char* CompareName(CompareFunction f) { return f == CompareFunction::Equal ? "Equal" : f == CompareFunction::Always ? "Always" : "Unknown"; }
const char* ColorMaskName(ColorWriteMask m) { return m == ColorWriteMask::All ? "All" : m == ColorWriteMask::None ? "0" : "Unknown"; }
} // namespace

// ---- Mask

Ref<RectTransform> Mask::get_rectTransform() const
{
    if (!m_RectTransform)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

Ref<Graphic> Mask::get_graphic() const
{
    // The search goes through all script components and keeps the first that casts to Graphic.
    // Finding none is not cached, so a graphic added later is still picked up by the next call.
    if (!m_Graphic)
    {
        PooledList<Ref<MonoBehaviour>> list;
        GetComponents<MonoBehaviour>(list.get());
        for (const Ref<MonoBehaviour>& c : *list)
            if (const Ref<Graphic> g = c.As<Graphic>())
            {
                m_Graphic = g;
                break;
            }
    }
    return m_Graphic;
}

void Mask::set_showMaskGraphic(bool value)
{
    if (m_ShowMaskGraphic == value)
        return;
    m_ShowMaskGraphic = value;
    // The colour mask is chosen in GetModifiedMaterial, so the new setting shows only after the
    // material is rebuilt.
    if (const Ref<Graphic> g = get_graphic())
        g->SetMaterialDirty();
}

// The graphic is part of the test, which lets callers such as GetStencilDepth use get_graphic()
// without a null check once this returns true.
bool Mask::MaskEnabled() const { return IsActive() && get_graphic(); }

bool Mask::IsRaycastLocationValid(Vector2 sp, const Ref<Camera>& eventCamera)
{
    // A mask that is off must not block input, so every point passes. When on, only points inside
    // its rectangle reach what lies under the filter; the graphic's drawn shape is not consulted.
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), sp, eventCamera);
}

void Mask::OnEnable()
{
    if (const Ref<Graphic> g = get_graphic())
    {
        g->get_canvasRenderer()->set_hasPopInstruction(true);
        g->SetMaterialDirty();
    }
    // Graphics below counted their depth without this mask, so they have to count again.
    MaskUtilities::NotifyStencilStateChanged(RefTo<Component>(this));
}

void Mask::OnDisable()
{
    if (const Ref<Graphic> g = get_graphic())
    {
        g->SetMaterialDirty();
        g->get_canvasRenderer()->set_hasPopInstruction(false);
        g->get_canvasRenderer()->set_popMaterialCount(0);
    }
    // Both holds are given back before the references are cleared; otherwise the shared entries
    // would keep a count that nobody can release.
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
    StencilMaterial::Remove(m_UnmaskMaterial);
    m_UnmaskMaterial = nullptr;
    MaskUtilities::NotifyStencilStateChanged(RefTo<Component>(this));
}

// Returns the variant that writes this mask into the stencil buffer, or the base material
// unchanged when the mask is off or nested too deep. A successful call replaces both held
// materials and sets the renderer's pop material.
Ref<Material> Mask::GetModifiedMaterial(const Ref<Material>& baseMaterial)
{
    if (!MaskEnabled())
        return baseMaterial;
    const Ref<Transform> rootSortCanvas = MaskUtilities::FindRootSortOverrideCanvas(Component::get_transform());
    const int32_t stencilDepth = MaskUtilities::GetStencilDepth(Component::get_transform(), rootSortCanvas);
    // Each depth uses one bit of an eight-bit stencil. Depth 7 takes 1 << 7 = 128, the top bit;
    // depth 8 would need 256.
    if (stencilDepth >= 8)
    {
        Debug::LogError("Attempting to use a stencil mask with depth > 8", get_gameObject());
        return baseMaterial;
    }
    // With the graphic hidden, the shape still goes into the stencil while no colour is written.
    const ColorWriteMask colorMask = m_ShowMaskGraphic ? ColorWriteMask::All : ColorWriteMask::None;
    const Ref<Graphic> g = get_graphic();
    Ref<Material> unmask;
    if (stencilDepth == 0)
    {
        // The outermost mask needs no test against earlier masks: with the default read and write
        // masks of 255 it stores 1 wherever it draws, and its pop variant stores 0 there again.
        const Ref<Material> mask = StencilMaterial::Add(baseMaterial, 1, StencilOp::Replace, CompareFunction::Always, colorMask);
        // The new hold is taken before the old one is dropped. If both are the same variant, its
        // count goes 1, 2, 1; the other order would reach 0 and destroy a material about to be
        // used.
        StencilMaterial::Remove(m_MaskMaterial);
        m_MaskMaterial = mask;
        unmask = StencilMaterial::Add(baseMaterial, 1, StencilOp::Zero, CompareFunction::Always, ColorWriteMask::None);
    }
    else
    {
        // A nested mask draws only where all masks above it drew, then adds its own bit. At depth
        // 2 the bit is 4, below is 3 and all is 7: the test reads the low two bits, passes where
        // they equal 3 and writes 7. The pop variant makes the same test but writes 3, which
        // clears bit 4 and leaves the outer masks intact.
        const int32_t desiredStencilBit = 1 << stencilDepth;
        const int32_t below = desiredStencilBit - 1;
        const int32_t all = desiredStencilBit | below;
        const Ref<Material> mask = StencilMaterial::Add(baseMaterial, all, StencilOp::Replace, CompareFunction::Equal, colorMask, below, all);
        StencilMaterial::Remove(m_MaskMaterial);
        m_MaskMaterial = mask;
        g->get_canvasRenderer()->set_hasPopInstruction(true);
        unmask = StencilMaterial::Add(baseMaterial, below, StencilOp::Replace, CompareFunction::Equal, ColorWriteMask::None, below, all);
    }
    StencilMaterial::Remove(m_UnmaskMaterial);
    m_UnmaskMaterial = unmask;
    // The count is set first so that slot 0 exists when the material is put into it.
    g->get_canvasRenderer()->set_popMaterialCount(1);
    g->get_canvasRenderer()->SetPopMaterial(m_UnmaskMaterial, 0);
    return m_MaskMaterial;
}

// ---- MaskUtilities

namespace
{
// Calls back for each component at or below the mask that implements I, leaving out those on the
// mask's own object. The list is a snapshot, so a callback that changes the hierarchy does not
// disturb the loop.
template <class I, class F>
void ForEachBelow(const Ref<Component>& mask, F&& call)
{
    PooledList<Ref<MonoBehaviour>> components;
    mask->GetComponentsInChildren<MonoBehaviour>(false, components.get());
    const Ref<GameObject> own = mask->get_gameObject();
    for (const Ref<MonoBehaviour>& c : *components)
    {
        if (!c || c->get_gameObject() == own)
            continue;
        if (auto* target = dynamic_cast<I*>(c.Get()))
            call(target);
    }
}
} // namespace

// MaskableGraphic answers this by marking itself only; the recount waits for its next
// GetModifiedMaterial.
void MaskUtilities::NotifyStencilStateChanged(const Ref<Component>& mask)
{
    ForEachBelow<IMaskable>(mask, [](IMaskable* m) { m->RecalculateMasking(); });
}

// Unlike the stencil notice, MaskableGraphic acts on this at once: it looks up its rectangular
// mask again during the call.
void MaskUtilities::Notify2DMaskStateChanged(const Ref<Component>& mask)
{
    ForEachBelow<IClippable>(mask, [](IClippable* c) { c->RecalculateClipping(); });
}

// Takes the first listed canvas that overrides sorting, or else the last one in the list. The
// result bounds the depth count, since such a canvas starts stencil nesting afresh. Null means no
// canvas was found.
Ref<Transform> MaskUtilities::FindRootSortOverrideCanvas(const Ref<Transform>& start)
{
    PooledList<Ref<Canvas>> canvases;
    start->GetComponentsInParent<Canvas>(false, canvases.get());
    Ref<Canvas> canvas;
    for (const Ref<Canvas>& c : *canvases)
    {
        canvas = c;
        if (c->get_overrideSorting())
            break;
    }
    return canvas ? canvas->get_transform() : nullptr;
}

// Counts the masked levels above transform, up to and including stopAfter. The walk starts at the
// parent, so a mask on the object itself is not counted. A null stopAfter lets it run to the top
// of the hierarchy.
int32_t MaskUtilities::GetStencilDepth(const Ref<Transform>& transform, const Ref<Transform>& stopAfter)
{
    int32_t depth = 0;
    if (transform == stopAfter)
        return depth;
    PooledList<Ref<Mask>> masks;
    for (Ref<Transform> t = transform->get_parent(); t; t = t->get_parent())
    {
        t->GetComponents<Mask>(masks.get());
        for (const Ref<Mask>& m : *masks)
            if (m && m->MaskEnabled() && m->get_graphic()->IsActive())
            {
                // One level per object, however many masks sit on it, because the break ends the
                // inner loop.
                ++depth;
                break;
            }
        if (t == stopAfter)
            break;
    }
    return depth;
}

// The possible ancestor comes first and the child second. Null on either side gives false, even
// when both are null.
bool MaskUtilities::IsDescendantOrSelf(const Ref<Transform>& father, const Ref<Transform>& child)
{
    if (!father || !child)
        return false;
    if (father == child)
        return true;
    for (Ref<Transform> t = child->get_parent(); t; t = t->get_parent())
        if (t == father)
            return true;
    return false;
}

// Finds the rectangular mask that clips a component, passing over one on the component's own
// object and those switched off. Null means nothing clips it.
Ref<RectMask2D> MaskUtilities::GetRectMaskForClippable(const Ref<Component>& clippable)
{
    PooledList<Ref<RectMask2D>> rectMasks;
    PooledList<Ref<Canvas>> canvases;
    clippable->GetComponentsInParent<RectMask2D>(false, rectMasks.get());
    const Ref<GameObject> own = clippable->get_gameObject();
    for (const Ref<RectMask2D>& candidate : *rectMasks)
    {
        if (candidate->get_gameObject() == own || !candidate->get_isActiveAndEnabled())
            continue;
        clippable->GetComponentsInParent<Canvas>(false, canvases.get());
        for (int32_t i = canvases->Count() - 1; i >= 0; --i)
        {
            const Ref<Canvas>& c = (*canvases)[i];
            // The canvas is not at or above the candidate, so it lies between the candidate and
            // the clippable. When it overrides sorting, it cuts the clippable off from this mask,
            // and the search ends without trying masks further up.
            if (!IsDescendantOrSelf(c->get_transform(), candidate->get_transform()) && c->get_overrideSorting())
                return nullptr;
        }
        return candidate;
    }
    return nullptr;
}

// Collects the active rectangular masks that apply to clipper, itself included when active. The
// output is cleared first, so it ends up empty if none are found.
void MaskUtilities::GetRectMasksForClip(const Ref<RectMask2D>& clipper, std::vector<Ref<RectMask2D>>& masks)
{
    masks.clear();
    PooledList<Ref<Canvas>> canvases;
    PooledList<Ref<RectMask2D>> rectMasks;
    clipper->Component::get_transform()->GetComponentsInParent<RectMask2D>(false, rectMasks.get());
    if (rectMasks->Count() == 0)
        return;
    clipper->Component::get_transform()->GetComponentsInParent<Canvas>(false, canvases.get());
    for (int32_t i = rectMasks->Count() - 1; i >= 0; --i)
    {
        const Ref<RectMask2D>& mask = (*rectMasks)[i];
        if (!mask->IsActive())
            continue;
        bool shouldAdd = true;
        for (int32_t j = canvases->Count() - 1; j >= 0; --j)
        {
            const Ref<Canvas>& c = (*canvases)[j];
            // The same cut as in GetRectMaskForClippable, but here it drops only this mask and the
            // loop goes on with the others.
            if (!IsDescendantOrSelf(c->get_transform(), mask->Component::get_transform()) && c->get_overrideSorting())
            {
                shouldAdd = false;
                break;
            }
        }
        if (shouldAdd)
            masks.push_back(mask);
    }
}

// ---- StencilMaterial

Ref<Material> StencilMaterial::Add(const Ref<Material>& baseMat, int32_t stencilID, StencilOp operation, CompareFunction compareFunction,
                                   ColorWriteMask colorWriteMask, int32_t readMask, int32_t writeMask)
{
    // An id of 0 or less with all colours written needs no variant. The base comes back as it is,
    // and neither an entry nor a hold is made.
    if ((stencilID <= 0 && colorWriteMask == ColorWriteMask::All) || !baseMat)
        return baseMat;
    for (const char* property : {kStencilProperty, kStencilOpProperty, kStencilCompProperty, kReadMaskProperty, kWriteMaskProperty, kColorMaskProperty})
        if (!baseMat->HasProperty(property))
        {
            Debug::LogWarning("Material " + baseMat->get_name()->ToUTF8() + " doesn't have " + property + " property", baseMat);
            return baseMat;
        }
    std::vector<MatEntry>& list = StencilEntries();
    // An exact match on base and settings is shared, so graphics with equal settings draw with the
    // same material object.
    for (MatEntry& e : list)
        if (e.baseMat == baseMat && e.stencilId == stencilID && e.operation == operation && e.compareFunction == compareFunction &&
            e.readMask == readMask && e.writeMask == writeMask && e.colorMask == colorWriteMask)
        {
            ++e.count;
            return e.customMat;
        }
    MatEntry e;
    e.count = 1;
    e.baseMat = baseMat;
    e.customMat = New<Material>(baseMat);
    e.customMat->set_hideFlags(HideFlags::HideAndDontSave);
    e.stencilId = stencilID;
    e.operation = operation;
    e.compareFunction = compareFunction;
    e.readMask = readMask;
    e.writeMask = writeMask;
    e.colorMask = colorWriteMask;
    // Clipping is on only for variants that change the stencil. A plain masked graphic uses Keep
    // with write mask 0, so it stays off there.
    e.useAlphaClip = operation != StencilOp::Keep && writeMask > 0;
    e.customMat->set_name("Stencil Id:" + std::to_string(stencilID) + ", Op:" + StencilOpName(operation) + ", Comp:" + CompareName(compareFunction) +
                          ", WriteMask:" + std::to_string(writeMask) + ", ReadMask:" + std::to_string(readMask) + ", ColorMask:" +
                          ColorMaskName(colorWriteMask) + ", AlphaClip:" + (e.useAlphaClip ? "True" : "False") + " (" +
                          baseMat->get_name()->ToUTF8() + ")");
    e.customMat->SetInt(kStencilProperty, stencilID);
    e.customMat->SetInt(kStencilOpProperty, static_cast<int32_t>(operation));
    e.customMat->SetInt(kStencilCompProperty, static_cast<int32_t>(compareFunction));
    e.customMat->SetInt(kReadMaskProperty, readMask);
    e.customMat->SetInt(kWriteMaskProperty, writeMask);
    e.customMat->SetInt(kColorMaskProperty, static_cast<int32_t>(colorWriteMask));
    // Unlike the six properties checked above, this one is optional; the keyword is set either
    // way.
    if (e.customMat->HasProperty(kAlphaClipProperty))
        e.customMat->SetInt(kAlphaClipProperty, e.useAlphaClip ? 1 : 0);
    if (e.useAlphaClip)
        e.customMat->EnableKeyword(kAlphaClipKeyword);
    else
        e.customMat->DisableKeyword(kAlphaClipKeyword);
    // The reference is copied out first because e gives up its contents in the move below.
    const Ref<Material> made = e.customMat;
    list.push_back(std::move(e));
    return made;
}

// Gives back one hold and destroys the variant with the last. Null and materials without an entry
// are ignored, so callers may pass whatever Add returned to them.
void StencilMaterial::Remove(const Ref<Material>& customMat)
{
    if (!customMat)
        return;
    std::vector<MatEntry>& list = StencilEntries();
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].customMat != customMat)
            continue;
        if (--list[i].count == 0)
        {
            Misc::DestroyImmediate(list[i].customMat);
            list[i].baseMat = nullptr;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
}

// Destroys each variant whatever its count. A later Remove for one of them finds no entry and does
// nothing.
void StencilMaterial::ClearAll()
{
    std::vector<MatEntry>& list = StencilEntries();
    for (MatEntry& e : list)
    {
        Misc::DestroyImmediate(e.customMat);
        e.baseMat = nullptr;
    }
    list.clear();
}

int32_t StencilMaterial::EntryCount() { return static_cast<int32_t>(StencilEntries().size()); }

int32_t StencilMaterial::HolderCount(const Ref<Material>& customMat)
{
    for (const MatEntry& e : StencilEntries())
        if (e.customMat == customMat)
            return e.count;
    return 0;
}

// ---- Misc

void Misc::Destroy(const Ref<Object>& obj)
{
    if (!obj)
        return;
    // During play a game object is detached first, so its former parent stops listing it without
    // waiting for the destruction itself.
    if (Application::get_isPlaying())
    {
        if (const Ref<GameObject> go = obj.As<GameObject>())
            go->get_transform()->SetParent(nullptr);
        Object::Destroy(obj);
    }
    else
        Object::DestroyImmediate(obj);
}

void Misc::DestroyImmediate(const Ref<Object>& obj)
{
    if (!obj)
        return;
    // The test is for the editor, not for play: in the editor the immediate form is used even
    // while playing.
    if (Application::get_isEditor())
        Object::DestroyImmediate(obj);
    else
        Object::Destroy(obj);
}
} // namespace OrvanEngine::UI

/*
 * Fits a graphic to the masks above it, both stencil and rectangular. Changes in state or
 * hierarchy only set a flag and mark the material dirty; GetModifiedMaterial then recounts the
 * depth and fetches a stencil-testing variant. Clipping takes another path: UpdateClipParent
 * registers the graphic with its rectangular mask at once, and Cull and SetClipRect apply the
 * rectangle they are given to the canvas renderer.
 */
#include "UILibrary/Graphics/MaskableGraphic.h"

#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Mask.h"
#include "UILibrary/Graphics/RectMask2D.h"

namespace OrvanEngine::UI
{
MaskableGraphic::MaskableGraphic() : m_OnCullStateChanged(New<CullStateChangedEvent>()) {}

void MaskableGraphic::set_maskable(bool value)
{
    if (value == m_Maskable)
        return;
    m_Maskable = value;
    // The flag has to go with the dirty mark, as a rebuild without it would reuse the old depth.
    m_ShouldRecalculateStencil = true;
    SetMaterialDirty();
}

Ref<Material> MaskableGraphic::GetModifiedMaterial(const Ref<Material>& baseMaterial)
{
    Ref<Material> toUse = baseMaterial;
    if (m_ShouldRecalculateStencil)
    {
        const Ref<Transform> rootCanvas = MaskUtilities::FindRootSortOverrideCanvas(Component::get_transform());
        // A graphic that is not maskable counts as depth 0 and so keeps its base material.
        m_StencilValue = m_Maskable ? MaskUtilities::GetStencilDepth(Component::get_transform(), rootCanvas) : 0;
        m_ShouldRecalculateStencil = false;
    }
    // A mask on this object supplies the material itself, enabled or not.
    const bool ownMask = static_cast<bool>(GetComponent<Mask>());
    if (m_StencilValue > 0 && !ownMask)
    {
        // One low bit for each mask above: depth 3 gives (1 << 3) - 1 = 7, so drawing passes only
        // where all three masks drew. The write mask of 0 leaves the stencil unchanged for
        // siblings.
        const int32_t bits = (1 << m_StencilValue) - 1;
        const Ref<Material> maskMat = StencilMaterial::Add(toUse, bits, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, bits, 0);
        // Removed only after the Add, so a variant that stays the same never drops to zero holds
        // and is not destroyed in between.
        StencilMaterial::Remove(m_MaskMaterial);
        m_MaskMaterial = maskMat;
        toUse = m_MaskMaterial;
    }
    return toUse;
}

void MaskableGraphic::Cull(Rect clipRect, bool validRect)
{
    // The cull state is kept as it was while the renderer reports no movement.
    if (!get_canvasRenderer()->get_hasMoved())
        return;
    const bool cull = !validRect || !clipRect.Overlaps(get_rootCanvasRect(), true);
    UpdateCull(cull);
}

void MaskableGraphic::UpdateCull(bool cull)
{
    const Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // Compared before the new state is set; afterwards the two would always be equal and no
    // listener would hear of the change.
    const bool cullingChanged = renderer->get_cull() != cull;
    renderer->set_cull(cull);
    if (cullingChanged)
    {
        if (m_OnCullStateChanged)
            m_OnCullStateChanged->Invoke(cull);
        SetVerticesDirty();
    }
}

void MaskableGraphic::SetClipRect(Rect clipRect, bool validRect)
{
    if (validRect)
        get_canvasRenderer()->EnableRectClipping(clipRect);
    else
        get_canvasRenderer()->DisableRectClipping();
}

void MaskableGraphic::RecalculateMasking()
{
    m_ShouldRecalculateStencil = true;
    SetMaterialDirty();
}

// The base class goes first. A mask beside this graphic counts only while the graphic is active,
// so the graphics below must recount as well.
void MaskableGraphic::OnEnable()
{
    Graphic::OnEnable();
    m_ShouldRecalculateStencil = true;
    UpdateClipParent();
    SetMaterialDirty();
    if (GetComponent<Mask>())
        MaskUtilities::NotifyStencilStateChanged(RefTo<Component>(this));
}

void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    m_ShouldRecalculateStencil = true;
    SetMaterialDirty();
    // The IsActive test in UpdateClipParent yields no parent for an inactive graphic, which takes
    // it off its mask's list.
    UpdateClipParent();
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
    if (GetComponent<Mask>())
        MaskUtilities::NotifyStencilStateChanged(RefTo<Component>(this));
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    // While disabled nothing is needed here, since OnEnable does the same work later.
    if (!get_isActiveAndEnabled())
        return;
    m_ShouldRecalculateStencil = true;
    UpdateClipParent();
    SetMaterialDirty();
}

void MaskableGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged();
    if (!get_isActiveAndEnabled())
        return;
    m_ShouldRecalculateStencil = true;
    UpdateClipParent();
    SetMaterialDirty();
}

Rect MaskableGraphic::get_rootCanvasRect() const
{
    Ref<Array<Vector3>> corners = New<Array<Vector3>>(4);
    get_rectTransform()->GetWorldCorners(corners);
    if (const Ref<Canvas> c = get_canvas())
    {
        // Without a canvas this step is skipped and the corners stay in world space.
        const Ref<Transform> root = c->get_rootCanvas()->get_transform();
        for (int32_t i = 0; i < 4; ++i)
            (*corners)[i] = root->InverseTransformPoint((*corners)[i]);
    }
    // Built from two opposite corners: (10, 20) and (110, 70) give position (10, 20) and size 100
    // by 50.
    return Rect((*corners)[0].x, (*corners)[0].y, (*corners)[2].x - (*corners)[0].x, (*corners)[2].y - (*corners)[0].y);
}

void MaskableGraphic::UpdateClipParent()
{
    const Ref<RectMask2D> newParent = m_Maskable && IsActive() ? MaskUtilities::GetRectMaskForClippable(RefTo<Component>(this)) : nullptr;
    // A null newParent always differs from the mask held here, so the IsActive call on the right
    // is never reached with null.
    if (m_ParentMask && (newParent != m_ParentMask || !newParent->IsActive()))
    {
        m_ParentMask->RemoveClippable(this);
        // The old mask may have left the graphic culled, and it will no longer update it, so it is
        // shown again.
        UpdateCull(false);
    }
    // This also runs when the parent is unchanged, so AddClippable can be called again for the
    // same graphic.
    if (newParent && newParent->IsActive())
        newParent->AddClippable(this, RefTo<ScriptObject>(this));
    m_ParentMask = newParent;
}
} // namespace OrvanEngine::UI

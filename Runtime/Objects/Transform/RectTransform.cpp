/*
 * Derives a rect transform's local x and y and its own rectangle from the father's rectangle and
 * five layout values. Setters, loading and parent changes go through UpdateRectAndNotify, which
 * applies the layout here, walks down through the children whose rectangles change, and sends the
 * dimension messages. A move from outside the layout takes the opposite path: OnTransformChanged
 * turns it back into an anchored position. For a reparent, CaptureForReparent must run before
 * RestoreAfterReparent.
 */
#include "Runtime/Objects/Transform/RectTransform.h"

#include <vector>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/ObjectReferenceTransfer.h"
#include "Runtime/Objects/GameObject/SceneMessages.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
ReapplyDrivenPropertiesHook gReapplyHook = nullptr;
}

void SetReapplyDrivenPropertiesHook(ReapplyDrivenPropertiesHook hook) { gReapplyHook = hook; }

void RectTransform::InitializeClass()
{
    RegisterSceneMessageHandlers();
}

RectTransform::RectTransform(MemoryLabel label, ObjectCreationMode mode)
    : Transform(label, mode),
      m_Rect{0, 0, 0, 0},
      m_AnchorMin(0.5f, 0.5f),
      m_AnchorMax(0.5f, 0.5f),
      m_AnchoredPosition(0, 0),
      m_SizeDelta(100, 100),
      m_Pivot(0.5f, 0.5f),
      m_CapturedRect{0, 0, 0, 0},
      m_CapturedWorldPosition(0, 0, 0)
{
}

// The fields are written directly, not through the setters, so the lines below neither recompute
// the rectangle nor send messages.
void RectTransform::Reset()
{
    Super::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0, 0);
    m_SizeDelta = Vector2f(100, 100);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

// Null both for a root and under a plain Transform; ComputeLayout then uses the zero rectangle, in
// which anchors have no effect.
RectTransform* RectTransform::GetRectFather() const
{
    Transform* f = GetParent();
    return f && f->IsDerivedFrom(ClassID(RectTransform)) ? static_cast<RectTransform*>(f) : nullptr;
}

RectTransformLayout RectTransform::ComputeLayoutIn(const RectTransformRect& father) const
{
    return ComputeRectTransformLayout(father, m_AnchorMin, m_AnchorMax, m_AnchoredPosition, m_SizeDelta, m_Pivot);
}

RectTransformLayout RectTransform::ComputeLayout() const
{
    RectTransform* f = GetRectFather();
    return ComputeLayoutIn(f ? f->GetRect() : RectTransformRect{0, 0, 0, 0});
}

// An all-zero m_Rect means "not laid out yet". A rectangle that really comes out all zero, such as
// point anchors with a zero size delta, is therefore laid out again on every call.
RectTransformRect RectTransform::GetRect()
{
    if (!m_Rect.IsZero())
        return m_Rect;
    // Fathers without a rectangle yet get theirs first, from the top down: a chain of
    // them is as deep as the stored hierarchy.
    dynamic_array<RectTransform*> pending(kMemTempAlloc);
    for (RectTransform* r = this; r && r->m_Rect.IsZero(); r = r->GetRectFather())
        pending.push_back(r);
    // Runs from the topmost father down to this. If this and its father F lack rectangles but F's
    // father G has one, pending is {this, F}: F is laid out in G's rectangle, then this in F's.
    for (size_t i = pending.size(); i-- > 0;)
    {
        RectTransform& r = *pending[i];
        // The father's m_Rect is read directly, not through GetRect, so a father whose layout came
        // out zero does not start another walk.
        r.ApplyLayout(i + 1 < pending.size() ? r.ComputeLayoutIn(pending[i + 1]->m_Rect) : r.ComputeLayout(), true);
    }
    return m_Rect;
}

uint32_t RectTransform::UpdateRect(bool dispatch)
{
    return ApplyLayout(ComputeLayout(), dispatch);
}

// The layout owns x and y alone; z is carried over from the current position. m_Rect is replaced
// after the position, so it still holds the old rectangle while the dispatch runs.
uint32_t RectTransform::ApplyLayout(const RectTransformLayout& l, bool dispatch)
{
    Vector3f current = GetLocalPosition();
    Vector3f target(l.pivotPoint.x, l.pivotPoint.y, current.z);
    uint32_t result = 0;
    if (target != current)
    {
        // Told at once, the move is no deferred write: the tree keeps knowing nothing waits in it.
        if (dispatch && m_Tree)
        {
            m_Tree->SetLocalPositionRaw(m_Slot, target);
            DispatchTransformChange(*m_Tree, m_Slot, kTransformChangedRectUpdate);
        }
        else
            SetLocalPositionDeferred(target);
        result |= 0x1;
    }
    // The rectangle is relative to the pivot. Changing the anchored position shifts corner and
    // target alike, so, rounding aside, 0x2 stays clear and the children need no new layout.
    RectTransformRect r = RectFromLayout(l, target.x, target.y);
    if (r != m_Rect)
    {
        m_Rect = r;
        result |= 0x2;
    }
    return result;
}

namespace
{
// Children whose rectangle changed update theirs in turn, then hear of it.
void UpdateChildren(RectTransform& root, int mode)
{
    // One level of the walk, kept on an explicit stack so that a deep hierarchy does not use up
    // the call stack.
    struct Frame
    {
        RectTransform* rt;
        size_t nextChild;
    };
    std::vector<Frame> stack{Frame{&root, 0}};
    while (!stack.empty())
    {
        // A push_back further down may move the frames, so f must not be used after it in the same
        // turn.
        Frame& f = stack.back();
        if (f.nextChild < f.rt->GetChildCount())
        {
            Transform* c = f.rt->GetChild(int(f.nextChild++));
            if (c && c->IsDerivedFrom(ClassID(RectTransform)) && (static_cast<RectTransform*>(c)->UpdateRect(true) & 0x2))
                stack.push_back(Frame{static_cast<RectTransform*>(c), 0});
            continue;
        }
        // Reached once a node's children are finished, so they are notified before their father.
        // The pointer is copied out because pop_back ends the frame f refers to.
        RectTransform* done = f.rt;
        stack.pop_back();
        // An empty stack means the root was just finished; UpdateRectAndNotify sends the root's
        // message itself.
        if (!stack.empty() && mode != 0)
        {
            MessageData data = MakeEmptyMessageData();
            done->SendMessageToGameObject(kRectTransformDimensionsChange, data);
        }
    }
}
}

void RectTransform::UpdateRectAndNotify(int mode)
{
    // A change of position without a change of rectangle stops here: children are laid out in the
    // father's rectangle, which is still the same.
    if (!(UpdateRect(mode != 0) & 0x2))
        return;
    UpdateChildren(*this, mode);
    MessageData data = MakeEmptyMessageData();
    if (mode & 1)
        SendMessageToGameObject(kRectTransformDimensionsChange, data);
    SendMessageToGameObject(kRectTransformDimensionsChange, data);
}

void RectTransform::OnTransformChanged(uint32_t bits)
{
    // What this acts on is RectLayoutHearsChange's: the dispatch passes over the rest.
    if (!RectLayoutHearsChange(bits))
        return;
    if (bits & kTransformChangedParent)
    {
        UpdateRectAndNotify(1);
        return;
    }
    // The position alone, moved from outside the layout: the anchored position follows it.
    RectTransformLayout l = ComputeLayout();
    // Adds the gap between the actual and the computed position. With anchored position and pivot
    // point both (7, -3) and a move to (10, 0), the anchored position becomes (10, 0).
    Vector3f p = GetLocalPosition();
    SetAnchoredPosition(Vector2f(m_AnchoredPosition.x + p.x - l.pivotPoint.x, m_AnchoredPosition.y + p.y - l.pivotPoint.y));
}

// Values are compared with the stored one, so small steps are not lost: once their sum reaches the
// tolerance, the new value is stored.
#define ORVAN_RECT_SETTER(Name, field)               \
    void RectTransform::Name(const Vector2f& v)      \
    {                                                \
        if ((field.x == v.x && field.y == v.y) ||    \
            !RectValueDiffers(field, v))             \
            return;                                  \
        field = v;                                   \
        UpdateRectAndNotify(1);                      \
    }
ORVAN_RECT_SETTER(SetAnchorMin, m_AnchorMin)
ORVAN_RECT_SETTER(SetAnchorMax, m_AnchorMax)
ORVAN_RECT_SETTER(SetAnchoredPosition, m_AnchoredPosition)
ORVAN_RECT_SETTER(SetSizeDelta, m_SizeDelta)
ORVAN_RECT_SETTER(SetPivot, m_Pivot)
#undef ORVAN_RECT_SETTER

void RectTransform::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // The rectangle is not serialized, so it has to be computed from the loaded values.
    UpdateRectAndNotify(1);
    SendReapplyDrivenProperties();
}

void RectTransform::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    if (deactivateOperation == 1)
    {
        MessageData data = MakeEmptyMessageData();
        BroadcastToSubtree(kRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

namespace
{
SpriteFactsProvider gSpriteFacts = nullptr;
}

void SetSpriteFactsProvider(SpriteFactsProvider provider) { gSpriteFacts = provider; }

void RectTransform::ResetToContextDefaults()
{
    GameObject* go = GetGameObjectPtr();
    Orvan::Component* sprite = go ? go->FindComponentOfClass(ClassID(SpriteRenderer)) : nullptr;
    if (!sprite)
        return;
    SpriteFacts facts;
    // facts is uninitialised and may be read only after the provider returned true.
    if (!gSpriteFacts || !gSpriteFacts(*sprite, facts))
    {
        SetSizeDelta(Vector2f(1, 1));
        return;
    }
    // A sprite without pixels per unit has no size in units: keep the defaults.
    if (facts.pixelsPerUnit == 0.0f)
        return;
    float width = facts.rectWidth / facts.pixelsPerUnit;
    float height = facts.rectHeight / facts.pixelsPerUnit;
    SetSizeDelta(Vector2f(width, height));
    // A zero side would make the pivot division below meaningless.
    if (width == 0.0f || height == 0.0f)
        return;
    // The lower corner lies at minus pivot times size. A 200 x 100 pixel sprite at 100 pixels per
    // unit is 2 x 1; bounds starting at (-1, -0.5) give the pivot (0.5, 0.5).
    SetPivot(Vector2f(-facts.boundsMin.x / width, -facts.boundsMin.y / height));
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (gReapplyHook)
        gReapplyHook(*this);
}

// Must run while the old father is still in place, since both values depend on it.
void RectTransform::CaptureForReparent()
{
    m_CapturedRect = GetRect();
    m_CapturedWorldPosition = GetPosition();
}

void RectTransform::RestoreAfterReparent(bool keepWorldPosition)
{
    if (!keepWorldPosition)
        return;
    UpdateRect(true);
    // Size is the anchor span plus the size delta, so adding the difference restores it: captured
    // width 100 against 300 under the new father lowers the delta by 200.
    m_SizeDelta.x += m_CapturedRect.width - m_Rect.width;
    m_SizeDelta.y += m_CapturedRect.height - m_Rect.height;
    UpdateRect(true);
    Vector3f d = m_CapturedWorldPosition - GetPosition();
    Matrix4x4f w2l = GetParent() ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    // d is a difference of positions, so the matrix's translation column is left out.
    m_AnchoredPosition.x += w2l.Get(0, 0) * d.x + w2l.Get(0, 1) * d.y + w2l.Get(0, 2) * d.z;
    m_AnchoredPosition.y += w2l.Get(1, 0) * d.x + w2l.Get(1, 1) * d.y + w2l.Get(1, 2) * d.z;
    UpdateRectAndNotify(1);
}

template <class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsWriting)
        CopyPoseToStaging();
    if constexpr (!TransferFunction::kIsRemapping)
    {
        Vector2fField anchorMin{m_AnchorMin}, anchorMax{m_AnchorMax}, anchored{m_AnchoredPosition}, sizeDelta{m_SizeDelta}, pivot{m_Pivot};
        transfer.Transfer(anchorMin, "m_AnchorMin", kVectorFieldFlag);
        transfer.Transfer(anchorMax, "m_AnchorMax", kVectorFieldFlag);
        transfer.Transfer(anchored, "m_AnchoredPosition", kVectorFieldFlag);
        transfer.Transfer(sizeDelta, "m_SizeDelta", kVectorFieldFlag);
        transfer.Transfer(pivot, "m_Pivot", kVectorFieldFlag);
    }
}
ORVAN_IMPLEMENT_SERIALIZE(RectTransform)

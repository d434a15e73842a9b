#pragma once
// A transform placed inside its father's rectangle by anchors, anchored
// position, size delta and pivot; it derives its local x and y and its own
// rectangle from them and keeps both current.
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/Transform/RectTransformLayout.h"
#include "Runtime/Objects/Transform/Transform.h"

class RectTransform : public Transform
{
    ORVAN_DECLARE_OBJECT(RectTransform, Transform)
    ORVAN_DECLARE_SERIALIZE(RectTransform)
public:
    static void InitializeClass();

    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    void Deactivate(int deactivateOperation) override;
    void ResetToContextDefaults() override;

    RectTransformRect GetRect();
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    void SetAnchorMin(const Vector2f& v);
    void SetAnchorMax(const Vector2f& v);
    void SetAnchoredPosition(const Vector2f& v);
    void SetSizeDelta(const Vector2f& v);
    void SetPivot(const Vector2f& v);
    // Without update or notification (load-time merging).
    void SetAnchoredPositionDirect(const Vector2f& v) { m_AnchoredPosition = v; }

    // Bits: 0x1 local position changed, 0x2 rectangle changed.
    uint32_t UpdateRect(bool dispatch);
    void UpdateRectAndNotify(int mode);
    void OnTransformChanged(uint32_t bits);
    bool OwnChangeHandlerIsLayoutOnly() const override { return true; }

    void CaptureForReparent() override;
    void RestoreAfterReparent(bool keepWorldPosition) override;
    // Restores a rectangle and world position captured on another rect transform.
    void RestoreCaptured(const RectTransformRect& rect, const Vector3f& worldPosition)
    {
        m_CapturedRect = rect;
        m_CapturedWorldPosition = worldPosition;
        RestoreAfterReparent(true);
    }

    void SetDrivingObject(Object*) {}
    Object* GetDrivingObject() const { return nullptr; }
    void SetDrivenMask(uint32_t) {}
    void SendReapplyDrivenProperties();

protected:
    RectTransform(MemoryLabel label, ObjectCreationMode mode);
    ~RectTransform() override {}

private:
    RectTransformLayout ComputeLayout() const;
    RectTransformLayout ComputeLayoutIn(const RectTransformRect& father) const;
    uint32_t ApplyLayout(const RectTransformLayout& l, bool dispatch);
    RectTransform* GetRectFather() const;

    RectTransformRect m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    // Captured before a move, restored after it.
    RectTransformRect m_CapturedRect;
    Vector3f m_CapturedWorldPosition;
    friend class Transform;
};

// What the 2D module knows of a sprite renderer's sprite: false when it has none;
// otherwise the sprite's rectangle size in pixels, pixels per unit and the lower
// corner of its local bounds.
struct SpriteFacts
{
    float rectWidth, rectHeight, pixelsPerUnit;
    Vector2f boundsMin;
};
typedef bool (*SpriteFactsProvider)(Orvan::Component& spriteRenderer, SpriteFacts& facts);
void SetSpriteFactsProvider(SpriteFactsProvider provider);

// Hook the scripting layer installs: the script-side "SendReapplyDrivenProperties".
typedef void (*ReapplyDrivenPropertiesHook)(RectTransform& rt);
void SetReapplyDrivenPropertiesHook(ReapplyDrivenPropertiesHook hook);

/*
 * Declares the mask component and the static helpers it shares with maskable graphics. Mask holds
 * a pair of materials taken from StencilMaterial and gives them back when they are replaced or it
 * is disabled. MaskUtilities reads the transform hierarchy to find how deep a mask lies and which
 * rectangular masks apply. The helper structs have no instance state; the list behind
 * StencilMaterial lives in the implementation and is shared by all callers.
 */
#pragma once
// Stencil masking: a Mask writes its graphic's shape into the stencil buffer and
// every maskable graphic below it draws only where the mask drew; masks nest up
// to eight deep. StencilMaterial caches the stencil variants of materials.
#include <cstdint>
#include <vector>

#include "ScriptApi/Shader.h"
#include "UILibrary/EventSystem/UIBehaviour.h"
#include "UILibrary/Graphics/GraphicInterfaces.h"

namespace OrvanEngine::UI
{
class Graphic;
class RectMask2D;

// The engine's stencil and colour-mask values used here.
enum class StencilOp : int32_t
{
    Keep = 0,
    Zero = 1,
    Replace = 2,
};
enum class CompareFunction : int32_t
{
    Equal = 3,
    Always = 8,
};
enum class ColorWriteMask : int32_t
{
    None = 0,
    All = 15,
};

class Mask : public UIBehaviour, public ICanvasRaycastFilter, public IMaterialModifier
{
public:
    Ref<RectTransform> get_rectTransform() const;
    bool get_showMaskGraphic() const { return m_ShowMaskGraphic; }
    void set_showMaskGraphic(bool value);
    Ref<Graphic> get_graphic() const;
    // True only with a graphic beside the mask as well as the mask being active.
    virtual bool MaskEnabled() const;

    bool IsRaycastLocationValid(Vector2 sp, const Ref<Camera>& eventCamera) override;
    Ref<Material> GetModifiedMaterial(const Ref<Material>& baseMaterial) override;
    void OnEnable() override;
    void OnDisable() override;

    // Writing this field directly skips the material rebuild that set_showMaskGraphic asks for.
    bool m_ShowMaskGraphic = true;
    Ref<Material> maskMaterial() const { return m_MaskMaterial; }
    Ref<Material> unmaskMaterial() const { return m_UnmaskMaterial; }

private:
    // Filled on first use by const getters, hence mutable.
    mutable Ref<RectTransform> m_RectTransform;
    mutable Ref<Graphic> m_Graphic;
    // Each non-null material here stands for what Add returned, to be passed to Remove once before
    // it is overwritten.
    Ref<Material> m_MaskMaterial;
    Ref<Material> m_UnmaskMaterial;
};

struct MaskUtilities
{
    static void NotifyStencilStateChanged(const Ref<Component>& mask);
    static void Notify2DMaskStateChanged(const Ref<Component>& mask);
    static Ref<Transform> FindRootSortOverrideCanvas(const Ref<Transform>& start);
    // Counts from the parent of transform, so an object's own mask never adds to its depth.
    static int32_t GetStencilDepth(const Ref<Transform>& transform, const Ref<Transform>& stopAfter);
    static bool IsDescendantOrSelf(const Ref<Transform>& father, const Ref<Transform>& child);
    static Ref<RectMask2D> GetRectMaskForClippable(const Ref<Component>& clippable);
    static void GetRectMasksForClip(const Ref<RectMask2D>& clipper, std::vector<Ref<RectMask2D>>& masks);
};

struct StencilMaterial
{
    static constexpr const char* kStencilProperty = "_Stencil";
    static constexpr const char* kStencilOpProperty = "_StencilOp";
    static constexpr const char* kStencilCompProperty = "_StencilComp";
    static constexpr const char* kReadMaskProperty = "_StencilReadMask";
    static constexpr const char* kWriteMaskProperty = "_StencilWriteMask";
    static constexpr const char* kColorMaskProperty = "_ColorMask";
    // A material may lack this property and still get a variant; without any of the six above it
    // does not.
    static constexpr const char* kAlphaClipProperty = "_UseUIAlphaClip";
    static constexpr const char* kAlphaClipKeyword = "UI_ALPHACLIP";

    // The default masks of 255 read and write all eight stencil bits. The result may be baseMat
    // itself, when no variant is needed or possible.
    static Ref<Material> Add(const Ref<Material>& baseMat, int32_t stencilID, StencilOp operation, CompareFunction compareFunction,
                             ColorWriteMask colorWriteMask, int32_t readMask = 255, int32_t writeMask = 255);
    static void Remove(const Ref<Material>& customMat);
    static void ClearAll();
    // Entries held now (for tests and diagnostics).
    static int32_t EntryCount();
    // Gives 0 for a material that is not in the list.
    static int32_t HolderCount(const Ref<Material>& customMat);
};

struct Misc
{
    static void Destroy(const Ref<Object>& obj);
    static void DestroyImmediate(const Ref<Object>& obj);
};
} // namespace OrvanEngine::UI

/*
 * Describes the layout components to the script system: base class, attributes, stored fields, and
 * the methods to be found by name. Each chain call adds to the class begun by img.Class, tying a
 * script-side name to a C++ member pointer. Layout classes used as a base are registered ahead of
 * those that derive from them, and nested types follow their owner. No layout is computed here;
 * the function just fills the builder it is given.
 */
#include "ScriptApi/AttributeHelperEngine.h"
#include "ScriptApi/Serialization.h"
#include "ScriptApi/System.h"
#include "UILibrary/Graphics/GraphicsScriptClasses.h"
#include "UILibrary/Layout/CanvasScaler.h"
#include "UILibrary/Layout/Fitters.h"
#include "UILibrary/Layout/LayoutGroup.h"
#include "UILibrary/Layout/LayoutUtility.h"

namespace OrvanEngine::UI
{
void RegisterLayoutScriptClasses(ScriptImageBuilder& img)
{
    constexpr const char* ns = "OrvanEngine.UI";
    // SerializeField makes private fields part of the saved data, matched by the quoted name.
    // Changing a string here would cut existing scenes off from their values, even if the C++
    // member kept its name. RequireComponents ties the script to an object with a rect transform,
    // which marking a layout for rebuild depends on.
    img.Class<LayoutElement>(ns, "LayoutElement")
        .Base<UIBehaviour>()
        .Attribute(RequireComponents<RectTransform>())
        .Field("m_IgnoreLayout", &LayoutElement::m_IgnoreLayout, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_MinWidth", &LayoutElement::m_MinWidth, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_MinHeight", &LayoutElement::m_MinHeight, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_PreferredWidth", &LayoutElement::m_PreferredWidth, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_PreferredHeight", &LayoutElement::m_PreferredHeight, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_FlexibleWidth", &LayoutElement::m_FlexibleWidth, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_FlexibleHeight", &LayoutElement::m_FlexibleHeight, kScriptFieldPrivate, {Attr<SerializeField>()});
    // Abstract, so just the concrete groups can be put on an object. A second group is disallowed
    // because both would try to place the same children. Family visibility, unlike private, lets
    // derived script classes reach the fields. FormerName accepts data stored under m_Alignment
    // for m_ChildAlignment, and OnTransformChildrenChanged is listed by name so the engine can
    // call it as a message.
    img.Class<LayoutGroup>(ns, "LayoutGroup", kScriptClassAbstract)
        .Base<UIBehaviour>()
        .Attribute(RequireComponents<RectTransform>())
        .Attribute(Attr<DisallowMultipleAttribute>())
        .Field("m_Padding", &LayoutGroup::m_Padding, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_ChildAlignment", &LayoutGroup::m_ChildAlignment, kScriptFieldFamily, {Attr<SerializeField>(), FormerName("m_Alignment")})
        .Method("OnTransformChildrenChanged", &LayoutGroup::OnTransformChildrenChanged);
    // Holds the settings that rows and columns share, so both store them under the same names.
    img.Class<HorizontalOrVerticalLayoutGroup>(ns, "HorizontalOrVerticalLayoutGroup", kScriptClassAbstract)
        .Base<LayoutGroup>()
        .Field("m_Spacing", &HorizontalOrVerticalLayoutGroup::m_Spacing, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_ChildForceExpandWidth", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandWidth, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_ChildForceExpandHeight", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandHeight, kScriptFieldFamily, {Attr<SerializeField>()});
    // Adds no fields of its own: its saved data is the five inherited ones, two from LayoutGroup
    // and three from HorizontalOrVerticalLayoutGroup.
    img.Class<HorizontalLayoutGroup>(ns, "HorizontalLayoutGroup").Base<HorizontalOrVerticalLayoutGroup>();
    img.Class<VerticalLayoutGroup>(ns, "VerticalLayoutGroup").Base<HorizontalOrVerticalLayoutGroup>();
    // Derives from LayoutGroup directly, so it has to list an m_Spacing of its own rather than
    // inherit one.
    img.Class<GridLayoutGroup>(ns, "GridLayoutGroup")
        .Base<LayoutGroup>()
        .Field("m_StartCorner", &GridLayoutGroup::m_StartCorner, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_StartAxis", &GridLayoutGroup::m_StartAxis, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_CellSize", &GridLayoutGroup::m_CellSize, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_Spacing", &GridLayoutGroup::m_Spacing, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_Constraint", &GridLayoutGroup::m_Constraint, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_ConstraintCount", &GridLayoutGroup::m_ConstraintCount, kScriptFieldFamily, {Attr<SerializeField>()});
    // Nested types give their owner as the second template argument and take no namespace string.
    img.NestedValueType<GridLayoutGroup::Corner, GridLayoutGroup>("Corner");
    img.NestedValueType<GridLayoutGroup::Axis, GridLayoutGroup>("Axis");
    img.NestedValueType<GridLayoutGroup::Constraint, GridLayoutGroup>("Constraint");
    // The two axes are stored separately, so width and height can follow different fit modes.
    img.Class<ContentSizeFitter>(ns, "ContentSizeFitter")
        .Base<UIBehaviour>()
        .Attribute(RequireComponents<RectTransform>())
        .Field("m_HorizontalFit", &ContentSizeFitter::m_HorizontalFit, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_VerticalFit", &ContentSizeFitter::m_VerticalFit, kScriptFieldFamily, {Attr<SerializeField>()});
    img.NestedValueType<ContentSizeFitter::FitMode, ContentSizeFitter>("FitMode");
    // These fields are private on the script side, so derived scripts cannot touch them directly,
    // unlike those of ContentSizeFitter.
    img.Class<AspectRatioFitter>(ns, "AspectRatioFitter")
        .Base<UIBehaviour>()
        .Attribute(RequireComponents<RectTransform>())
        .Field("m_AspectMode", &AspectRatioFitter::m_AspectMode, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_AspectRatio", &AspectRatioFitter::m_AspectRatio, kScriptFieldPrivate, {Attr<SerializeField>()});
    img.NestedValueType<AspectRatioFitter::AspectMode, AspectRatioFitter>("AspectMode");
    // Needs a Canvas rather than a rect transform, since it scales a whole canvas. All ten
    // settings are saved whichever scale mode is chosen, so switching modes loses none of them.
    // Update is registered by name for the engine's per-frame call.
    img.Class<CanvasScaler>(ns, "CanvasScaler")
        .Base<UIBehaviour>()
        .Attribute(RequireComponents<Canvas>())
        .Field("m_UiScaleMode", &CanvasScaler::m_UiScaleMode, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_ReferencePixelsPerUnit", &CanvasScaler::m_ReferencePixelsPerUnit, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_ScaleFactor", &CanvasScaler::m_ScaleFactor, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_ReferenceResolution", &CanvasScaler::m_ReferenceResolution, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_ScreenMatchMode", &CanvasScaler::m_ScreenMatchMode, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_MatchWidthOrHeight", &CanvasScaler::m_MatchWidthOrHeight, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_PhysicalUnit", &CanvasScaler::m_PhysicalUnit, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_FallbackScreenDPI", &CanvasScaler::m_FallbackScreenDPI, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_DefaultSpriteDPI", &CanvasScaler::m_DefaultSpriteDPI, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_DynamicPixelsPerUnit", &CanvasScaler::m_DynamicPixelsPerUnit, kScriptFieldFamily, {Attr<SerializeField>()})
        .Method("Update", &CanvasScaler::Update);
    img.NestedValueType<CanvasScaler::ScaleMode, CanvasScaler>("ScaleMode");
    img.NestedValueType<CanvasScaler::ScreenMatchMode, CanvasScaler>("ScreenMatchMode");
    img.NestedValueType<CanvasScaler::Unit, CanvasScaler>("Unit");
}
} // namespace OrvanEngine::UI

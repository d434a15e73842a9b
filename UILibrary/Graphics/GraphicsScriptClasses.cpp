/*
 * Describes the drawing classes to the script runtime and connects them to the rest of the UI
 * library. The first half is a table: for each class its script name, base, attributes and saved
 * fields, tied to the C++ members by pointer. The second half installs the update registry, the
 * layout rebuilder and a factory behind interfaces, so that controls can use them without knowing
 * the concrete types. The table and the installation are separate entry points and share no state
 * here.
 */
#include "UILibrary/Graphics/GraphicsScriptClasses.h"

#include "ScriptApi/AttributeHelperEngine.h"
#include "ScriptApi/Serialization.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/System.h"
#include "UILibrary/Graphics/CanvasUpdateRegistry.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Mask.h"
#include "UILibrary/Graphics/MeshEffects.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Graphics/RectMask2D.h"
#include "UILibrary/Graphics/Text.h"
#include "UILibrary/Layout/LayoutRebuilder.h"
#include "UILibrary/Samples/GraphicsSample.h"

namespace OrvanEngine::UI
{
void RegisterGraphicsScriptClasses(ScriptImageBuilder& img)
{
    constexpr const char* ns = "OrvanEngine.UI";
    // In this list a base comes before the classes that name it. The fields are public members in
    // C++ but are declared family or private to scripts, and SerializeField marks them for saving
    // all the same. FormerName ties a field to an older saved name, so data that holds m_Mat loads
    // into m_Material.
    img.Class<Graphic>(ns, "Graphic", kScriptClassAbstract)
        .Base<UIBehaviour>()
        .Attribute(RequireComponents<RectTransform, CanvasRenderer>())
        .Attribute(Attr<DisallowMultipleAttribute>())
        .Field("m_Material", &Graphic::m_Material, kScriptFieldFamily, {Attr<SerializeField>(), FormerName("m_Mat")})
        .Field("m_Color", &Graphic::m_Color, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_RaycastTarget", &Graphic::m_RaycastTarget, kScriptFieldPrivate, {Attr<SerializeField>()});
    // Declares no fields of its own, so it adds nothing to what Graphic saves.
    img.Class<MaskableGraphic>(ns, "MaskableGraphic", kScriptClassAbstract).Base<Graphic>();
    // The callback interface lets Image repair loaded values in OnAfterDeserialize, such as an
    // origin out of range for its fill method. The override sprite and the alpha threshold are not
    // declared here, so they are run-time state and are not saved.
    img.Class<Image>(ns, "Image")
        .Base<MaskableGraphic>()
        .Interface<ISerializationCallbackReceiver>()
        .Field("m_Sprite", &Image::m_Sprite, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("m_Frame")})
        .Field("m_Type", &Image::m_Type, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_FillMethod", &Image::m_FillMethod, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_PreserveAspect", &Image::m_PreserveAspect, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_FillCenter", &Image::m_FillCenter, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_FillAmount", &Image::m_FillAmount, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_FillClockwise", &Image::m_FillClockwise, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_FillOrigin", &Image::m_FillOrigin, kScriptFieldPrivate, {Attr<SerializeField>()});
    // Nested types take a short name under their owner: scripts see this one as the Type of Image,
    // not under the C++ name ImageType.
    img.NestedValueType<ImageType, Image>("Type");
    img.NestedValueType<ImageFillMethod, Image>("FillMethod");
    img.Class<RawImage>(ns, "RawImage")
        .Base<MaskableGraphic>()
        .Field("m_Texture", &RawImage::m_Texture, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("m_Tex")})
        .Field("m_UVRect", &RawImage::m_UVRect, kScriptFieldPrivate, {Attr<SerializeField>()});
    // The nine alignments, shared by texts and layout groups.
    img.ValueType<TextAnchor>("OrvanEngine", "TextAnchor");
    // Like TextAnchor, these text enums go into the engine's namespace, not the UI one held in ns.
    img.ValueType<FontStyle>("OrvanEngine", "FontStyle");
    img.ValueType<HorizontalWrapMode>("OrvanEngine", "HorizontalWrapMode");
    img.ValueType<VerticalWrapMode>("OrvanEngine", "VerticalWrapMode");
    // Not a component but a serializable block that Text embeds through m_FontData, so these
    // values are saved inside the text that owns them. Several fields also accept an older name
    // without the m_ prefix.
    img.Class<FontData>(ns, "FontData", kScriptClassSerializable)
        .Interface<ISerializationCallbackReceiver>()
        .Field("m_Font", &FontData::m_Font, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("font")})
        .Field("m_FontSize", &FontData::m_FontSize, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("fontSize")})
        .Field("m_FontStyle", &FontData::m_FontStyle, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("fontStyle")})
        .Field("m_BestFit", &FontData::m_BestFit, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_MinSize", &FontData::m_MinSize, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_MaxSize", &FontData::m_MaxSize, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_Alignment", &FontData::m_Alignment, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("alignment")})
        .Field("m_AlignByGeometry", &FontData::m_AlignByGeometry, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_RichText", &FontData::m_RichText, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("richText")})
        .Field("m_HorizontalOverflow", &FontData::m_HorizontalOverflow, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_VerticalOverflow", &FontData::m_VerticalOverflow, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_LineSpacing", &FontData::m_LineSpacing, kScriptFieldPrivate, {Attr<SerializeField>()});
    // Both fields are family, so script classes derived from Text can reach them.
    img.Class<Text>(ns, "Text")
        .Base<MaskableGraphic>()
        .Field("m_FontData", &Text::m_FontData, kScriptFieldFamily, {Attr<SerializeField>()})
        .Field("m_Text", &Text::m_Text, kScriptFieldFamily, {Attr<SerializeField>()});
    // Requires a RectTransform but, unlike Graphic, no CanvasRenderer, and allows one mask per
    // object.
    img.Class<Mask>(ns, "Mask")
        .Base<UIBehaviour>()
        .Attribute(RequireComponents<RectTransform>())
        .Attribute(Attr<DisallowMultipleAttribute>())
        .Field("m_ShowMaskGraphic", &Mask::m_ShowMaskGraphic, kScriptFieldPrivate, {Attr<SerializeField>(), FormerName("m_ShowGraphic")});
    img.Class<RectMask2D>(ns, "RectMask2D")
        .Base<UIBehaviour>()
        .Attribute(RequireComponents<RectTransform>())
        .Attribute(Attr<DisallowMultipleAttribute>());
    // Requires a Canvas on the same object, because the raycaster finds its canvas with
    // GetComponent.
    img.Class<GraphicRaycaster>(ns, "GraphicRaycaster")
        .Base<BaseRaycaster>()
        .Attribute(RequireComponents<Canvas>())
        .Field("m_IgnoreReversedGraphics", &GraphicRaycaster::m_IgnoreReversedGraphics, kScriptFieldPrivate,
               {Attr<SerializeField>(), FormerName("ignoreReversedGraphics")})
        .Field("m_BlockingObjects", &GraphicRaycaster::m_BlockingObjects, kScriptFieldPrivate,
               {Attr<SerializeField>(), FormerName("blockingObjects")})
        .Field("m_BlockingMask", &GraphicRaycaster::m_BlockingMask, kScriptFieldFamily, {Attr<SerializeField>()});
    img.NestedValueType<GraphicRaycaster::BlockingObjects, GraphicRaycaster>("BlockingObjects");
    img.Class<LayoutRebuilder>(ns, "LayoutRebuilder");
    img.Class<BaseMeshEffect>(ns, "BaseMeshEffect", kScriptClassAbstract).Base<UIBehaviour>();
    img.Class<Shadow>(ns, "Shadow")
        .Base<BaseMeshEffect>()
        .Field("m_EffectColor", &Shadow::m_EffectColor, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_EffectDistance", &Shadow::m_EffectDistance, kScriptFieldPrivate, {Attr<SerializeField>()})
        .Field("m_UseGraphicAlpha", &Shadow::m_UseGraphicAlpha, kScriptFieldPrivate, {Attr<SerializeField>()});
    // Outline saves the fields it inherits from Shadow and declares none of its own.
    img.Class<Outline>(ns, "Outline").Base<Shadow>();
    img.Class<PositionAsUV1>(ns, "PositionAsUV1").Base<BaseMeshEffect>();
    // The script name differs from the C++ class name. This is the one entry here that exposes a
    // method, so that the runtime can find Start by name.
    img.Class<GraphicsSample>(ns, "UIGraphicsSample").Base<MonoBehaviour>().Method("Start", &GraphicsSample::Start);
}

namespace
{
// Lets code that knows only IGraphicFactory create graphics: each method adds the concrete class
// and returns it as a plain Component.
class DrawingGraphicFactory final : public IGraphicFactory
{
public:
    Ref<Component> AddImage(const Ref<GameObject>& go) override { return go->AddComponent<Image>(); }
    Ref<Component> AddText(const Ref<GameObject>& go) override { return go->AddComponent<Text>(); }
    Ref<Component> AddRawImage(const Ref<GameObject>& go) override { return go->AddComponent<RawImage>(); }
    Ref<Component> AddMask(const Ref<GameObject>& go, bool showMaskGraphic) override
    {
        // The flag is applied only if the component was really added; otherwise the empty
        // reference goes back to the caller.
        const Ref<Mask> mask = go->AddComponent<Mask>();
        if (mask)
            mask->set_showMaskGraphic(showMaskGraphic);
        return mask;
    }
};
} // namespace

// Repeated calls return at once. The flag is set before the work begins, so a nested call made
// during installation returns too instead of installing twice.
void InstallUIGraphics()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Creates the registry and subscribes the layout rebuilder before either one's seam is handed
    // out, so a control that reaches a seam finds it ready.
    CanvasUpdateRegistry::instance();
    LayoutRebuilder::EnsureSubscribed();
    InstallCanvasUpdateRegistry(&CanvasUpdateRegistry::Seam());
    InstallLayoutRebuilder(&LayoutRebuilder::Seam());
    // Static because only its address is handed over, and that address must stay valid after this
    // function returns.
    static DrawingGraphicFactory factory;
    InstallGraphicFactory(&factory);
}
} // namespace OrvanEngine::UI

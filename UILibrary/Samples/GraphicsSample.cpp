#include "UILibrary/Samples/GraphicsSample.h"

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/TypeOf.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Mask.h"
#include "UILibrary/Graphics/MeshEffects.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Graphics/RectMask2D.h"
#include "UILibrary/Graphics/Text.h"
#include "UILibrary/Layout/CanvasScaler.h"

namespace OrvanEngine::UI
{
namespace
{
// A child whose rectangle is (x, y, w, h) in pixels from its parent's bottom left.
Ref<GameObject> SampleChild(const char* name, const Ref<GameObject>& parent, float x, float y, float w, float h)
{
    Ref<GameObject> go = New<GameObject>(name);
    const Ref<RectTransform> rt = go->AddComponent(TypeOf<RectTransform>()).As<RectTransform>();
    rt->SetParent(parent->get_transform(), false);
    rt->set_anchorMin(Vector2(0, 0));
    rt->set_anchorMax(Vector2(0, 0));
    rt->set_pivot(Vector2(0, 0));
    rt->set_sizeDelta(Vector2(w, h));
    rt->set_anchoredPosition(Vector2(x, y));
    return go;
}
} // namespace

void GraphicsSample::Start()
{
    const Ref<GameObject> root = New<GameObject>("UI Sample Canvas");
    root->AddComponent(TypeOf<RectTransform>());
    const Ref<Canvas> canvas = root->AddComponent<Canvas>();
    const Ref<CanvasScaler> scaler = root->AddComponent<CanvasScaler>();
    if (!canvas || !scaler)
    {
        Debug::LogError("UIGraphicsSample: no canvas");
        return;
    }
    canvas->set_renderMode(RenderMode::ScreenSpaceOverlay);
    scaler->m_UiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->set_referenceResolution(Vector2(1136, 640));
    scaler->Handle();

    const Ref<Image> panel = SampleChild("Panel", root, 40, 40, 200, 120)->AddComponent<Image>();
    const Ref<Image> opaque = SampleChild("Opaque", root, 300, 40, 100, 100)->AddComponent<Image>();
    const Ref<Image> filled = SampleChild("Filled", root, 450, 40, 200, 100)->AddComponent<Image>();
    const Ref<RawImage> raw = SampleChild("Raw", root, 700, 40, 64, 64)->AddComponent<RawImage>();
    const Ref<GameObject> maskObject = SampleChild("Clip", root, 850, 200, 100, 100);
    const Ref<RectMask2D> mask = maskObject->AddComponent<RectMask2D>();
    const Ref<Image> clipped = SampleChild("Clipped", maskObject, -50, -50, 200, 200)->AddComponent<Image>();
    // Stencil masks: the first shows its white graphic under a half-transparent child;
    // the second hides its graphic, and its child reaches down over the first mask's
    // rectangle, where it must not draw once the first mask's stencil is undone.
    const Ref<GameObject> shown = SampleChild("Mask Shown", root, 550, 200, 100, 100);
    const Ref<Image> shownGraphic = shown->AddComponent<Image>();
    const Ref<Mask> shownMask = shown->AddComponent<Mask>();
    const Ref<Image> shownChild = SampleChild("Masked", shown, -50, -50, 200, 200)->AddComponent<Image>();
    const Ref<GameObject> hidden = SampleChild("Mask Hidden", root, 550, 400, 100, 100);
    const Ref<Image> hiddenGraphic = hidden->AddComponent<Image>();
    const Ref<Mask> hiddenMask = hidden->AddComponent<Mask>();
    const Ref<Image> hiddenChild = SampleChild("Masked Below", hidden, -50, -150, 200, 300)->AddComponent<Image>();
    const Ref<Text> label = SampleChild("Label", root, 40, 400, 400, 60)->AddComponent<Text>();
    if (!panel || !opaque || !filled || !raw || !mask || !clipped || !label || !shownGraphic || !shownMask || !shownChild || !hiddenGraphic ||
        !hiddenMask || !hiddenChild)
    {
        Debug::LogError("UIGraphicsSample: no graphics");
        return;
    }
    panel->set_color(Color(0.8f, 0.2f, 0.2f, 0.5f));
    opaque->set_color(Color(0.2f, 0.6f, 0.2f, 1.0f));
    filled->set_color(Color(1.0f, 1.0f, 0.0f, 1.0f));
    filled->set_type(ImageType::Filled);
    filled->set_fillMethod(ImageFillMethod::Horizontal);
    filled->set_fillAmount(0.5f);
    clipped->set_color(Color(0.0f, 0.0f, 1.0f, 1.0f));
    shownChild->set_color(Color(1.0f, 0.5f, 0.0f, 0.5f));
    hiddenGraphic->set_color(Color(0.0f, 1.0f, 0.0f, 1.0f));
    hiddenMask->set_showMaskGraphic(false);
    hiddenChild->set_color(Color(1.0f, 0.0f, 1.0f, 1.0f));

    // Red, green along the bottom row; blue, yellow above; nearest-sampled.
    const Ref<Texture2D> texture = New<Texture2D>(2, 2, TextureFormat::RGBA32, false);
    texture->SetPixels(Array<Color>::From({Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 0, 1)}));
    texture->set_filterMode(FilterMode::Point);
    texture->set_wrapMode(TextureWrapMode::Clamp);
    texture->Apply(false, false);
    raw->set_texture(texture);

    label->AssignDefaultFont();
    label->set_fontSize(32);
    label->set_text(String::New("Hello"));
    label->set_color(Color(1, 1, 1, 1));
    const Ref<Outline> outline = label->get_gameObject()->AddComponent<Outline>();
    if (outline)
        outline->set_effectColor(Color(0, 0, 0, 1));
    Debug::Log(std::string("UIGraphicsSample: built, font ") + (label->get_font() ? "found" : "missing"));
}
} // namespace OrvanEngine::UI

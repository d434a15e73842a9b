/*
 * Builds a still picture of UI graphics, masks and recoloured controls at fixed places on a 640 x
 * 1136 canvas. Start does all the work: it creates the plain graphics, checks them together,
 * colours them, and then adds the text effects, the harder mask cases and the controls through the
 * helpers above it. The helpers share one convention, a rectangle measured from the parent's
 * bottom left corner. Nothing is kept in members or updated later, so states that normally come
 * from input or fade in over time are forced at once.
 */
#include "UILibrary/Samples/GraphicsSample.h"

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/TypeOf.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/DefaultControls.h"
#include "UILibrary/Controls/Dropdown.h"
#include "UILibrary/Controls/InputField.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Controls/Scrollbar.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/Graphics/Graphic.h"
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
    // Passing false to SetParent keeps the local values instead of preserving the world position.
    // Since both anchors sit on one point, the size delta is the full size. Negative offsets are
    // allowed: (-50, -50, 200, 200) in a 100 x 100 parent reaches 50 beyond it on every side.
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

// A default control placed at (x, y, w, h) in pixels from the canvas's bottom left.
void PlaceControl(const Ref<GameObject>& control, const Ref<GameObject>& canvas, float x, float y, float w, float h)
{
    // The same corner convention as SampleChild, for an object that already has its rectangle. The
    // size and anchors the control was created with are overwritten here.
    DefaultControls::SetParentAndAlign(control, canvas);
    const Ref<RectTransform> rt = control->GetComponent<RectTransform>();
    rt->set_anchorMin(Vector2(0, 0));
    rt->set_anchorMax(Vector2(0, 0));
    rt->set_pivot(Vector2(0, 0));
    rt->set_sizeDelta(Vector2(w, h));
    rt->set_anchoredPosition(Vector2(x, y));
}

// The layout is for the tall 640 x 1136 screen: each region keeps its own coordinates
// and is moved as a block to its place (these offsets), so no two regions meet.
struct SampleRegion
{
    // Added to a rectangle's x and y where it is created; the size is never changed.
    float x, y;
};
// The filled image goes from (450, 40) to (432, 990) and ends at (632, 1090), just inside the 640
// x 1136 reference. Check both the edges and the neighbouring regions when changing an offset.
constexpr SampleRegion kFilledRegion{-18, 950};
constexpr SampleRegion kRawRegion{-226, 0};
constexpr SampleRegion kClipRegion{-580, 430};
// Moves the two stencil masks to (482, 630) and (482, 830). They must move together, because the
// child of the second is meant to reach over the first.
constexpr SampleRegion kStencilRegion{-68, 430};
// Shared by the mask without stencil, which lands at (40, 810), and the outer nested mask, which
// lands at (140, 800).
constexpr SampleRegion kPlainMaskRegion{-440, 240};
constexpr SampleRegion kScrollViewRegion{-712, 500};
constexpr SampleRegion kDropdownRegion{-440, 150};

void Recolour(const Ref<Component>& graphic, Color color)
{
    // Does nothing when no IGraphic is found, so callers can pass the result of a lookup without
    // testing it.
    if (IGraphic* g = AsGraphic(graphic))
        g->set_color(color);
}

// An empty object gives an empty component, which lets ChildNamed, GraphicOn and Recolour be
// chained even when the child is not there.
Ref<Component> GraphicOn(const Ref<GameObject>& go) { return go ? Ref<Component>(go->GetComponent<Graphic>()) : Ref<Component>(); }

Ref<GameObject> ChildNamed(const Ref<GameObject>& go, const char* name)
{
    // The object itself must exist; only the child may be missing, and then the result is empty.
    const Ref<Transform> t = go->get_transform()->Find(String::New(name));
    return t ? t->get_gameObject() : Ref<GameObject>();
}

// A button with its label at the left, so its centre shows the image's colour times the tint.
Ref<Button> SampleButton(const Ref<GameObject>& root, const DefaultControls::Resources& resources, float x, float y)
{
    const Ref<GameObject> go = DefaultControls::CreateButton(resources);
    PlaceControl(go, root, x, y, 160, 30);
    Recolour(GraphicOn(go), Color(0.4f, 0.8f, 1.0f, 1.0f));
    if (const Ref<Text> label = go->GetComponentInChildren<Text>())
    {
        label->set_text(String::New("Press"));
        label->set_alignment(TextAnchor::MiddleLeft);
    }
    return go->GetComponent<Button>();
}

Ref<Toggle> SampleToggle(const Ref<GameObject>& root, const DefaultControls::Resources& resources, float x, float y, bool on, const char* text)
{
    const Ref<GameObject> go = DefaultControls::CreateToggle(resources);
    PlaceControl(go, root, x, y, 160, 20);
    const Ref<Toggle> toggle = go->GetComponent<Toggle>();
    // The checkmark switches at once instead of fading, so a frame taken early does not catch it
    // half visible. This is set before set_isOn below for the same reason.
    toggle->toggleTransition = Toggle::ToggleTransition::None;
    // The box is grey in both states and the checkmark green, so the box's centre tells an on
    // toggle from an off one.
    Recolour(toggle->get_targetGraphic(), Color(0.6f, 0.6f, 0.6f, 1.0f));
    Recolour(toggle->graphic, Color(0.1f, 0.5f, 0.1f, 1.0f));
    if (const Ref<Text> label = go->GetComponentInChildren<Text>())
        label->set_text(String::New(text));
    toggle->set_isOn(on);
    return toggle;
}

// A scroll view whose content holds one opaque image reaching 200 beyond the view
// to the right and below it; the view masks it by its stencil mask or, when asked,
// by a rectangular mask in the stencil mask's place.
void SampleScrollView(const Ref<GameObject>& root, const DefaultControls::Resources& resources, float x, float y, bool rectMask, Color color)
{
    const Ref<GameObject> go = DefaultControls::CreateScrollView(resources);
    PlaceControl(go, root, x, y, 200, 200);
    const Ref<ScrollRect> view = go->GetComponent<ScrollRect>();
    view->set_horizontal(false);
    view->set_inertia(false);
    Recolour(GraphicOn(view->get_verticalScrollbar()->get_gameObject()), Color(0.5f, 0.5f, 0.5f, 1.0f));
    const Ref<GameObject> viewport = view->get_viewport()->get_gameObject();
    if (rectMask)
    {
        // The components are disabled and not removed. The image has to go off along with the
        // mask, or it would be drawn as an ordinary graphic of its own behind the content.
        if (const Ref<Mask> stencil = viewport->GetComponent<Mask>())
            stencil->set_enabled(false);
        if (const Ref<Image> shape = viewport->GetComponent<Image>())
            shape->set_enabled(false);
        viewport->AddComponent<RectMask2D>();
    }
    const Ref<GameObject> item = New<GameObject>("Item");
    const Ref<RectTransform> rt = item->AddComponent(TypeOf<RectTransform>()).As<RectTransform>();
    rt->SetParent(view->get_content(), false);
    // Anchored to the content's top left corner, unlike the other samples, because a scroll view
    // starts with its content's top on show. The 400 x 400 image then hangs down and to the right
    // from there.
    rt->set_anchorMin(Vector2(0, 1));
    rt->set_anchorMax(Vector2(0, 1));
    rt->set_pivot(Vector2(0, 1));
    rt->set_sizeDelta(Vector2(400, 400));
    rt->set_anchoredPosition(Vector2(0, 0));
    if (const Ref<Image> image = item->AddComponent<Image>())
        image->set_color(color);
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
    scaler->set_referenceResolution(Vector2(640, 1136));
    // Applies the mode and resolution set just above, so it has to follow them.
    scaler->Handle();

    // Later siblings draw over earlier ones, so the order of creation under the canvas is also the
    // drawing order. The stencil masks below depend on it.
    const Ref<Image> panel = SampleChild("Panel", root, 40, 40, 200, 120)->AddComponent<Image>();
    const Ref<Image> opaque = SampleChild("Opaque", root, 300, 40, 100, 100)->AddComponent<Image>();
    const Ref<Image> filled = SampleChild("Filled", root, 450 + kFilledRegion.x, 40 + kFilledRegion.y, 200, 100)->AddComponent<Image>();
    const Ref<RawImage> raw = SampleChild("Raw", root, 700 + kRawRegion.x, 40 + kRawRegion.y, 64, 64)->AddComponent<RawImage>();
    // The mask covers (270, 630) to (370, 730) and its blue child (220, 580) to (420, 780). Blue
    // outside the smaller rectangle means that the clipping failed.
    const Ref<GameObject> maskObject = SampleChild("Clip", root, 850 + kClipRegion.x, 200 + kClipRegion.y, 100, 100);
    const Ref<RectMask2D> mask = maskObject->AddComponent<RectMask2D>();
    const Ref<Image> clipped = SampleChild("Clipped", maskObject, -50, -50, 200, 200)->AddComponent<Image>();
    // Stencil masks: the first shows its white graphic under a half-transparent child;
    // the second hides its graphic, and its child reaches down over the first mask's
    // rectangle, where it must not draw once the first mask's stencil is undone.
    const Ref<GameObject> shown = SampleChild("Mask Shown", root, 550 + kStencilRegion.x, 200 + kStencilRegion.y, 100, 100);
    const Ref<Image> shownGraphic = shown->AddComponent<Image>();
    const Ref<Mask> shownMask = shown->AddComponent<Mask>();
    const Ref<Image> shownChild = SampleChild("Masked", shown, -50, -50, 200, 200)->AddComponent<Image>();
    const Ref<GameObject> hidden = SampleChild("Mask Hidden", root, 550 + kStencilRegion.x, 400 + kStencilRegion.y, 100, 100);
    const Ref<Image> hiddenGraphic = hidden->AddComponent<Image>();
    const Ref<Mask> hiddenMask = hidden->AddComponent<Mask>();
    // The child spans y 680 to 980 while its own mask spans 830 to 930. The part from 680 to 730
    // lies over the first mask, so magenta there would mean that the first mask's stencil was
    // still in force.
    const Ref<Image> hiddenChild = SampleChild("Masked Below", hidden, -50, -150, 200, 300)->AddComponent<Image>();
    const Ref<Text> label = SampleChild("Label", root, 40, 400, 400, 60)->AddComponent<Text>();
    // Everything is created before this single check, so the lines below can use these references
    // freely. On failure the objects already made stay in the scene, uncoloured.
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
    // Half orange over the white mask graphic blends to about (1, 0.75, 0.5): green is 0.5 x 0.5 +
    // 0.5 x 1. A plain half orange over the background would show that the mask graphic was not
    // drawn.
    shownChild->set_color(Color(1.0f, 0.5f, 0.0f, 0.5f));
    hiddenGraphic->set_color(Color(0.0f, 1.0f, 0.0f, 1.0f));
    // The green image still gives the mask its shape but must not be seen itself, so any green
    // here is an error.
    hiddenMask->set_showMaskGraphic(false);
    hiddenChild->set_color(Color(1.0f, 0.0f, 1.0f, 1.0f));

    // Red, green along the bottom row; blue, yellow above; nearest-sampled.
    const Ref<Texture2D> texture = New<Texture2D>(2, 2, TextureFormat::RGBA32, false);
    texture->SetPixels(Array<Color>::From({Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 0, 1)}));
    // Each texel covers 32 x 32 of the 64 x 64 image. Point sampling keeps the four quarters flat,
    // where bilinear filtering would blend them into each other.
    texture->set_filterMode(FilterMode::Point);
    texture->set_wrapMode(TextureWrapMode::Clamp);
    // SetPixels changes only the copy in main memory; Apply uploads it. The arguments ask for no
    // mipmap update and keep the texture readable.
    texture->Apply(false, false);
    raw->set_texture(texture);

    label->AssignDefaultFont();
    label->set_fontSize(32);
    label->set_text(String::New("Hello"));
    label->set_color(Color(1, 1, 1, 1));
    const Ref<Outline> outline = label->get_gameObject()->AddComponent<Outline>();
    if (outline)
        outline->set_effectColor(Color(0, 0, 0, 1));

    // A second label with a red shadow down and to the right.
    const Ref<Text> shaded = SampleChild("Shaded Label", root, 40, 480, 400, 60)->AddComponent<Text>();
    // This label is not part of the check above, so failing to create it drops only the shadow
    // sample.
    if (shaded)
    {
        shaded->AssignDefaultFont();
        shaded->set_fontSize(32);
        shaded->set_text(String::New("Shade"));
        shaded->set_color(Color(1, 1, 1, 1));
        if (const Ref<Shadow> shadow = shaded->get_gameObject()->AddComponent<Shadow>())
        {
            shadow->set_effectColor(Color(1, 0, 0, 1));
            shadow->set_effectDistance(Vector2(4, -4));
        }
    }

    // A stencil mask over a child drawn with the ETC1 canvas material, whose shader
    // declares no stencil properties: the mask cannot clip it, and a warning says so.
    const Ref<GameObject> plainMask = SampleChild("Mask Without Stencil", root, 480 + kPlainMaskRegion.x, 570 + kPlainMaskRegion.y, 60, 40);
    // The mask is 60 x 40 and the child reaches 20 beyond it on each side, from (20, 790) to (120,
    // 870). As it cannot be clipped, the whole child is expected to show.
    plainMask->AddComponent<Image>();
    plainMask->AddComponent<Mask>();
    if (const Ref<Image> plainChild = SampleChild("ETC1 Child", plainMask, -20, -20, 100, 80)->AddComponent<Image>())
    {
        plainChild->set_material(Canvas::GetETC1SupportedCanvasMaterial());
        plainChild->set_color(Color(0.2f, 0.8f, 0.8f, 1.0f));
        // The material is read back from the image so that the log names the shader really in use.
        // "missing" covers both no material and no shader.
        const Ref<Material> plain = plainChild->get_material();
        const Ref<Shader> shader = plain ? plain->get_shader() : Ref<Shader>();
        Debug::Log("UIGraphicsSample: ETC1 shader " + (shader ? shader->get_name()->ToUTF8() : std::string("missing")));
    }

    // Nested stencil masks, both hidden: their child shows only where both rectangles meet.
    const Ref<GameObject> outerMask = SampleChild("Outer Mask", root, 580 + kPlainMaskRegion.x, 560 + kPlainMaskRegion.y, 80, 60);
    // The outer mask covers (140, 800) to (220, 860) and the inner one (180, 820) to (260, 876).
    // They meet in the 40 x 40 square from (180, 820) to (220, 860), and the child is large enough
    // to fill it whole.
    const Ref<GameObject> innerMask = SampleChild("Inner Mask", outerMask, 40, 20, 80, 56);
    for (const Ref<GameObject>& m : {outerMask, innerMask})
    {
        // A mask takes its shape from the graphic on the same object, so each needs an image even
        // though neither is shown.
        m->AddComponent<Image>();
        if (const Ref<Mask> stencil = m->AddComponent<Mask>())
            stencil->set_showMaskGraphic(false);
    }
    if (const Ref<Image> nested = SampleChild("Nested", innerMask, -100, -100, 300, 300)->AddComponent<Image>())
        nested->set_color(Color(1.0f, 1.0f, 0.5f, 1.0f));

    // The controls, sprite-less: every graphic is the white texture times its colour.
    const DefaultControls::Resources resources;
    SampleButton(root, resources, 40, 330);
    // Held down with the pointer over it: the pressed tint at once.
    if (const Ref<Button> pressed = SampleButton(root, resources, 240, 330))
    {
        // The flags stand in for real pointer events. UpdateSelectionState derives the state from
        // them, so they must be set first, and passing true to the last call skips the colour
        // fade.
        pressed->isPointerInside = true;
        pressed->isPointerDown = true;
        pressed->UpdateSelectionState(nullptr);
        pressed->InternalEvaluateAndTransitionToSelectionState(true);
    }
    SampleToggle(root, resources, 40, 290, true, "On");
    SampleToggle(root, resources, 240, 290, false, "Off");

    const Ref<GameObject> sliderObject = DefaultControls::CreateSlider(resources);
    PlaceControl(sliderObject, root, 40, 250, 200, 20);
    const Ref<Slider> slider = sliderObject->GetComponent<Slider>();
    Recolour(GraphicOn(ChildNamed(sliderObject, "Background")), Color(0.25f, 0.25f, 0.25f, 1.0f));
    Recolour(GraphicOn(slider->get_fillRect()->get_gameObject()), Color(1.0f, 0.4f, 0.4f, 1.0f));
    Recolour(slider->get_targetGraphic(), Color(0.2f, 0.2f, 1.0f, 1.0f));
    // The handle's slide area runs from x 50 to 230, so half way puts its centre at x 140.
    slider->set_value(0.5f);

    const Ref<GameObject> scrollbarObject = DefaultControls::CreateScrollbar(resources);
    PlaceControl(scrollbarObject, root, 260, 250, 160, 20);
    const Ref<Scrollbar> scrollbar = scrollbarObject->GetComponent<Scrollbar>();
    Recolour(GraphicOn(scrollbarObject), Color(0.5f, 0.5f, 0.5f, 1.0f));
    Recolour(scrollbar->get_targetGraphic(), Color(0.1f, 0.6f, 0.6f, 1.0f));
    // The handle takes a quarter of the sliding area and the value places it in the remaining
    // three quarters: it starts at 0.5 x 0.75 = 0.375 and ends at 0.625, centred on the bar.
    scrollbar->set_size(0.25f);
    scrollbar->set_value(0.5f);

    const Ref<GameObject> inputObject = DefaultControls::CreateInputField(resources);
    PlaceControl(inputObject, root, 40, 190, 160, 30);
    Recolour(GraphicOn(inputObject), Color(0.95f, 0.95f, 0.8f, 1.0f));
    inputObject->GetComponent<InputField>()->set_text("42");

    // Two views alike but for mask and colour, side by side at x 8 to 208 and 218 to 418, so their
    // clipping can be compared directly.
    SampleScrollView(root, resources, 720 + kScrollViewRegion.x, 410 + kScrollViewRegion.y, false, Color(0.9f, 0.5f, 0.1f, 1.0f));
    SampleScrollView(root, resources, 930 + kScrollViewRegion.x, 410 + kScrollViewRegion.y, true, Color(0.5f, 0.1f, 0.9f, 1.0f));

    // A dropdown held open, its list at once at full alpha; the chosen item's checkmark dark.
    const Ref<GameObject> dropdownObject = DefaultControls::CreateDropdown(resources);
    PlaceControl(dropdownObject, root, 900 + kDropdownRegion.x, 110 + kDropdownRegion.y, 160, 30);
    const Ref<Dropdown> dropdown = dropdownObject->GetComponent<Dropdown>();
    Recolour(dropdown->get_targetGraphic(), Color(1.0f, 0.85f, 0.6f, 1.0f));
    // The template is recoloured before Show because the open list is copied from it; a later
    // change would not reach the items on screen.
    if (const Ref<Transform> mark = dropdown->get_template()->Find("Viewport/Content/Item/Item Checkmark"))
        Recolour(GraphicOn(mark->get_gameObject()), Color(0.2f, 0.2f, 0.2f, 1.0f));
    dropdown->Show();
    // Show starts a fade-in of the list. A duration of zero replaces it with the final alpha, so
    // it has to come after Show.
    dropdown->AlphaFadeList(0.0f, 1.0f);
    // A list that failed to open is only logged; the closing line below is still written.
    if (!dropdown->get_dropdownList())
        Debug::LogError("UIGraphicsSample: the dropdown did not open");

    // Tells a label without a font apart from one that was laid out or coloured wrongly.
    Debug::Log(std::string("UIGraphicsSample: built, font ") + (label->get_font() ? "found" : "missing"));
}
} // namespace OrvanEngine::UI

/*
 * Builds ready-made control hierarchies: game objects, rectangles, graphics and the control
 * component, connected to each other. Each public builder makes an unparented root, hangs named
 * children below it and returns the root for the caller to place. Graphics are created through
 * GraphicFactory and handled as plain components, which the As... helpers turn into interfaces
 * when they offer them. Sprites come from the resources argument and the shared colours and sizes
 * from constants. CreateScrollbar also serves as a building block for the dropdown and the scroll
 * view.
 */
#include "UILibrary/Controls/DefaultControls.h"

#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/Dropdown.h"
#include "UILibrary/Controls/InputField.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Controls/Scrollbar.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/Core/GraphicSeams.h"

namespace OrvanEngine::UI
{
namespace
{
// Object names and default texts by role.
constexpr const char* kPanelName = "Panel";
// Also used as the visible label of a new button, so changing it changes both the object name and
// the text.
constexpr const char* kButtonName = "Button";
// Names the root of a standalone text and the text child of buttons and input fields alike.
constexpr const char* kTextName = "Text";
constexpr const char* kDefaultText = "New Text";
constexpr const char* kImageName = "Image";
constexpr const char* kRawImageName = "RawImage";
constexpr const char* kSliderName = "Slider";
constexpr const char* kBackgroundName = "Background";
constexpr const char* kFillAreaName = "Fill Area";
constexpr const char* kFillName = "Fill";
constexpr const char* kHandleSlideAreaName = "Handle Slide Area";
constexpr const char* kHandleName = "Handle";
// Used for a standalone scrollbar and again for the one inside the dropdown template.
constexpr const char* kScrollbarName = "Scrollbar";
constexpr const char* kSlidingAreaName = "Sliding Area";
// Like the button name, this doubles as the label text.
constexpr const char* kToggleName = "Toggle";
constexpr const char* kCheckmarkName = "Checkmark";
constexpr const char* kLabelName = "Label";
constexpr const char* kScrollViewName = "Scroll View";
// The dropdown template and the scroll view share this name and the content name below.
constexpr const char* kViewportName = "Viewport";
constexpr const char* kContentName = "Content";
constexpr const char* kHorizontalScrollbarName = "Scrollbar Horizontal";
constexpr const char* kVerticalScrollbarName = "Scrollbar Vertical";
constexpr const char* kInputFieldName = "InputField";
constexpr const char* kPlaceholderName = "Placeholder";
constexpr const char* kPlaceholderText = "Enter text...";
constexpr const char* kDropdownName = "Dropdown";
constexpr const char* kArrowName = "Arrow";
constexpr const char* kTemplateName = "Template";
constexpr const char* kItemName = "Item";
constexpr const char* kItemBackgroundName = "Item Background";
constexpr const char* kItemCheckmarkName = "Item Checkmark";
constexpr const char* kItemLabelName = "Item Label";
// Appears in two places in a new dropdown: as the first option and as the text of the template
// item's label.
constexpr const char* kOptionAText = "Option A";
constexpr const char* kOptionBText = "Option B";
constexpr const char* kOptionCText = "Option C";

// Looks the component up on each call. Objects from CreateUIElementRoot and CreateUIObject are
// given a RectTransform at creation, so callers can use the result at once; the button's text
// child is made differently and is checked for null.
Ref<RectTransform> RectOf(const Ref<GameObject>& go) { return go->GetComponent<RectTransform>(); }

// Adds an image with the sprite, sliced when asked, in the colour when one is given.
Ref<Component> AddImage(const Ref<GameObject>& go, const Ref<Sprite>& sprite, bool sliced, const Color* color)
{
    // The component is returned even when it offers neither interface below; in that case sprite,
    // type and colour are simply left unset.
    Ref<Component> image = GraphicFactory().AddImage(go);
    if (IImage* i = AsImage(image))
    {
        i->set_sprite(sprite);
        // When slicing is not asked for, the type is left as the factory made it and is not reset.
        if (sliced)
            i->set_type(ImageType::Sliced);
    }
    // A null colour means "leave the graphic's own colour", which is why the parameter is a
    // pointer.
    if (IGraphic* g = AsGraphic(image); g && color)
        g->set_color(*color);
    return image;
}

// Returns the component so that callers can go on to set font, colour and alignment; a component
// without IText keeps its initial text.
Ref<Component> AddText(const Ref<GameObject>& go, const char* text)
{
    Ref<Component> t = GraphicFactory().AddText(go);
    if (IText* it = AsText(t))
        it->set_text(String::New(text));
    return t;
}

// Offsets are measured from the anchors, so with anchors at 0 and 1 they act as margins, positive
// at the lower left and negative at the upper right. In a parent of 100 by 30, offsets (10, 6) and
// (-25, -7) leave 100 - 10 - 25 = 65 by 30 - 6 - 7 = 17.
void SetOffsets(const Ref<GameObject>& go, Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin, Vector2 offsetMax)
{
    Ref<RectTransform> rt = RectOf(go);
    rt->set_anchorMin(anchorMin);
    rt->set_anchorMax(anchorMax);
    rt->set_offsetMin(offsetMin);
    rt->set_offsetMax(offsetMax);
}

// sizeDelta is added to the span between the anchors, so zero fills that span exactly. Vertical
// anchors of 0.25 and 0.75 in a parent 20 high give a strip 10 high, centred.
void SetRect(const Ref<GameObject>& go, Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta)
{
    Ref<RectTransform> rt = RectOf(go);
    rt->set_anchorMin(anchorMin);
    rt->set_anchorMax(anchorMax);
    rt->set_sizeDelta(sizeDelta);
}
} // namespace

// The result has no parent. The size goes into sizeDelta, which equals the real size as long as
// the two anchors coincide; a builder that stretches the anchors must set sizeDelta again.
Ref<GameObject> DefaultControls::CreateUIElementRoot(const char* name, Vector2 size)
{
    Ref<GameObject> child = New<GameObject>(name);
    Ref<RectTransform> rt = child->AddComponent<RectTransform>();
    rt->set_sizeDelta(size);
    return child;
}

// The RectTransform is added before parenting, so the child already has its rectangle when it is
// attached.
Ref<GameObject> DefaultControls::CreateUIObject(const char* name, const Ref<GameObject>& parent)
{
    Ref<GameObject> go = New<GameObject>(name);
    go->AddComponent<RectTransform>();
    SetParentAndAlign(go, parent);
    return go;
}

// Also used to attach whole scrollbars, which bring children of their own. A null parent leaves
// both position and layer untouched.
void DefaultControls::SetParentAndAlign(const Ref<GameObject>& child, const Ref<GameObject>& parent)
{
    if (parent == nullptr)
        return;
    // Passing false keeps the child's local values instead of its world position, so its layout is
    // taken relative to the new parent.
    child->get_transform()->SetParent(parent->get_transform(), false);
    SetLayerRecursively(child, parent->get_layer());
}

// Goes depth first through the subtree; an object without children ends the recursion. Without
// this, the children of an attached scrollbar would stay on their old layer.
void DefaultControls::SetLayerRecursively(const Ref<GameObject>& go, int32_t layer)
{
    go->set_layer(layer);
    Ref<Transform> t = go->get_transform();
    for (int32_t i = 0; i < t->get_childCount(); ++i)
        SetLayerRecursively(t->GetChild(i)->get_gameObject(), layer);
}

// Sets colour and font and nothing else, so text, alignment and style can be set before or after
// the call.
void DefaultControls::SetDefaultTextValues(const Ref<Component>& text)
{
    if (IGraphic* g = AsGraphic(text))
        g->set_color(kTextColor);
    if (IText* t = AsText(text))
        t->AssignDefaultFont();
}

void DefaultControls::SetDefaultColorTransitionValues(const Ref<Selectable>& selectable)
{
    // This is a local copy; the changes take effect only through the set_colors call at the end.
    // Fields not touched here, such as the normal colour and the fade duration, keep the values
    // the selectable already had.
    ColorBlock colors = selectable->get_colors();
    // The three greys darken step by step: on a 0 to 255 scale they are about 225, 178 and 133.
    colors.m_HighlightedColor = Color(0.882f, 0.882f, 0.882f, 1.0f);
    colors.m_PressedColor = Color(0.698f, 0.698f, 0.698f, 1.0f);
    colors.m_DisabledColor = Color(0.521f, 0.521f, 0.521f, 1.0f);
    selectable->set_colors(colors);
}

// The initial size from the root helper is replaced below: with anchors from 0 to 1 and a zero
// sizeDelta, the panel fills whatever parent it is placed in.
Ref<GameObject> DefaultControls::CreatePanel(const Resources& resources)
{
    Ref<GameObject> panelRoot = CreateUIElementRoot(kPanelName, kThickElementSize);
    Ref<RectTransform> rt = RectOf(panelRoot);
    rt->set_anchorMin(Vector2(0.0f, 0.0f));
    rt->set_anchorMax(Vector2(1.0f, 1.0f));
    rt->set_anchoredPosition(Vector2(0.0f, 0.0f));
    rt->set_sizeDelta(Vector2(0.0f, 0.0f));
    // The local copy gives the colour an address for AddImage, which takes a pointer.
    const Color panel = kPanelColor;
    AddImage(panelRoot, resources.background, true, &panel);
    return panelRoot;
}

Ref<GameObject> DefaultControls::CreateButton(const Resources& resources)
{
    Ref<GameObject> buttonRoot = CreateUIElementRoot(kButtonName, kThickElementSize);
    // Made without CreateUIObject, so it has no RectTransform until the text component is added
    // further down. That is why its rectangle is fetched last and tested for null.
    Ref<GameObject> childText = New<GameObject>(kTextName);
    SetParentAndAlign(childText, buttonRoot);
    const Color selectable = kDefaultSelectableColor;
    // The image is already on the object when the Button component arrives; no target graphic is
    // assigned explicitly in this builder.
    AddImage(buttonRoot, resources.standard, true, &selectable);
    Ref<Button> bt = buttonRoot->AddComponent<Button>();
    SetDefaultColorTransitionValues(bt);
    Ref<Component> text = AddText(childText, kButtonName);
    if (IText* t = AsText(text))
        t->set_alignment(TextAnchor::MiddleCenter);
    SetDefaultTextValues(text);
    // The text brought its rectangle with it.
    if (Ref<RectTransform> textRect = RectOf(childText); textRect != nullptr)
    {
        textRect->set_anchorMin(Vector2(0.0f, 0.0f));
        textRect->set_anchorMax(Vector2(1.0f, 1.0f));
        textRect->set_sizeDelta(Vector2(0.0f, 0.0f));
    }
    return buttonRoot;
}

// The resources argument is unused, as in the two image builders below; it keeps the signature the
// same as that of the other builders.
Ref<GameObject> DefaultControls::CreateText(const Resources&)
{
    Ref<GameObject> go = CreateUIElementRoot(kTextName, kThickElementSize);
    SetDefaultTextValues(AddText(go, kDefaultText));
    return go;
}

Ref<GameObject> DefaultControls::CreateImage(const Resources&)
{
    Ref<GameObject> go = CreateUIElementRoot(kImageName, kImageElementSize);
    // Goes straight to the factory instead of AddImage, so no sprite, slicing or colour is
    // applied.
    GraphicFactory().AddImage(go);
    return go;
}

Ref<GameObject> DefaultControls::CreateRawImage(const Resources&)
{
    Ref<GameObject> go = CreateUIElementRoot(kRawImageName, kImageElementSize);
    GraphicFactory().AddRawImage(go);
    return go;
}

// The fill and the handle each get an area of their own as parent, so that they can be inset
// differently from the root. The background is created first and is therefore the first sibling,
// drawn behind the others.
Ref<GameObject> DefaultControls::CreateSlider(const Resources& resources)
{
    Ref<GameObject> root = CreateUIElementRoot(kSliderName, kThinElementSize);
    Ref<GameObject> background = CreateUIObject(kBackgroundName, root);
    Ref<GameObject> fillArea = CreateUIObject(kFillAreaName, root);
    Ref<GameObject> fill = CreateUIObject(kFillName, fillArea);
    Ref<GameObject> handleArea = CreateUIObject(kHandleSlideAreaName, root);
    Ref<GameObject> handle = CreateUIObject(kHandleName, handleArea);
    const Color selectable = kDefaultSelectableColor;

    AddImage(background, resources.background, true, &selectable);
    SetRect(background, Vector2(0.0f, 0.25f), Vector2(1.0f, 0.75f), Vector2(0.0f, 0.0f));

    Ref<RectTransform> fillAreaRect = RectOf(fillArea);
    fillAreaRect->set_anchorMin(Vector2(0.0f, 0.25f));
    fillAreaRect->set_anchorMax(Vector2(1.0f, 0.75f));
    // A sizeDelta of -20 insets the area by 10 on each side, and the shift of -5 turns that into 5
    // on the left and 15 on the right. In a root 160 wide the area runs from 5 to 145.
    fillAreaRect->set_anchoredPosition(Vector2(-5.0f, 0.0f));
    fillAreaRect->set_sizeDelta(Vector2(-20.0f, 0.0f));

    AddImage(fill, resources.standard, true, &selectable);
    // Ten wider than its anchors, so it overhangs them by 5 on each side. With anchors across the
    // whole area of 5 to 145 it covers 0 to 150, and 150 is also where the handle area ends.
    RectOf(fill)->set_sizeDelta(Vector2(10.0f, 0.0f));

    Ref<RectTransform> handleAreaRect = RectOf(handleArea);
    // Insets of 10 match half the handle's width of 20. In a root 160 wide the area runs from 10
    // to 150, and a handle centred on 150 covers 140 to 160, flush with the edge.
    handleAreaRect->set_sizeDelta(Vector2(-20.0f, 0.0f));
    handleAreaRect->set_anchorMin(Vector2(0.0f, 0.0f));
    handleAreaRect->set_anchorMax(Vector2(1.0f, 1.0f));

    // The knob is not sliced, so it is drawn as a whole. Its component is kept because the handle,
    // and not the background, becomes the target of the colour transitions.
    Ref<Component> handleImage = AddImage(handle, resources.knob, false, &selectable);
    RectOf(handle)->set_sizeDelta(Vector2(20.0f, 0.0f));

    Ref<Slider> slider = root->AddComponent<Slider>();
    // Fill and handle must exist by now, since the slider is handed their rectangles and not their
    // objects.
    slider->set_fillRect(RectOf(fill));
    slider->set_handleRect(RectOf(handle));
    slider->set_targetGraphic(handleImage);
    slider->set_direction(Slider::Direction::LeftToRight);
    SetDefaultColorTransitionValues(slider);
    return root;
}

// The track image sits on the root itself, with no separate background child. CreateDropdown and
// CreateScrollView call this and then rename, attach and reshape the result.
Ref<GameObject> DefaultControls::CreateScrollbar(const Resources& resources)
{
    Ref<GameObject> scrollbarRoot = CreateUIElementRoot(kScrollbarName, kThinElementSize);
    Ref<GameObject> slidingArea = CreateUIObject(kSlidingAreaName, scrollbarRoot);
    Ref<GameObject> handle = CreateUIObject(kHandleName, slidingArea);
    const Color selectable = kDefaultSelectableColor;
    AddImage(scrollbarRoot, resources.background, true, &selectable);
    Ref<Component> handleImage = AddImage(handle, resources.standard, true, &selectable);
    Ref<RectTransform> slidingAreaRect = RectOf(slidingArea);
    // The area gives up 20 on both axes and the handle adds 20 back on both. For a track of 160 by
    // 20 the area is 140 by 0, and a handle spanning all of it is 160 by 20 again, exactly the
    // track.
    slidingAreaRect->set_sizeDelta(Vector2(-20.0f, -20.0f));
    slidingAreaRect->set_anchorMin(Vector2(0.0f, 0.0f));
    slidingAreaRect->set_anchorMax(Vector2(1.0f, 1.0f));
    RectOf(handle)->set_sizeDelta(Vector2(20.0f, 20.0f));
    Ref<Scrollbar> scrollbar = scrollbarRoot->AddComponent<Scrollbar>();
    scrollbar->set_handleRect(RectOf(handle));
    scrollbar->set_targetGraphic(handleImage);
    SetDefaultColorTransitionValues(scrollbar);
    return scrollbarRoot;
}

// The checkmark is a child of the box, so it moves with it, while the label is a sibling that
// fills the rest of the root.
Ref<GameObject> DefaultControls::CreateToggle(const Resources& resources)
{
    Ref<GameObject> toggleRoot = CreateUIElementRoot(kToggleName, kThinElementSize);
    Ref<GameObject> background = CreateUIObject(kBackgroundName, toggleRoot);
    Ref<GameObject> checkmark = CreateUIObject(kCheckmarkName, background);
    Ref<GameObject> childLabel = CreateUIObject(kLabelName, toggleRoot);
    Ref<Toggle> toggle = toggleRoot->AddComponent<Toggle>();
    toggle->set_isOn(true);
    const Color selectable = kDefaultSelectableColor;
    Ref<Component> bgImage = AddImage(background, resources.standard, true, &selectable);
    // No colour is passed, so the checkmark is not given the tint that the box gets.
    Ref<Component> checkmarkImage = AddImage(checkmark, resources.checkmark, false, nullptr);
    SetDefaultTextValues(AddText(childLabel, kToggleName));
    // graphic is a public field and is assigned directly. It is the checkmark, whereas the target
    // graphic set next is the box that shows the colour transitions.
    toggle->graphic = checkmarkImage;
    toggle->set_targetGraphic(bgImage);
    SetDefaultColorTransitionValues(toggle);

    Ref<RectTransform> bgRect = RectOf(background);
    bgRect->set_anchorMin(Vector2(0.0f, 1.0f));
    bgRect->set_anchorMax(Vector2(0.0f, 1.0f));
    // The anchor is the root's top left corner and the position is that of the box's centre. With
    // a size of 20 the box covers 0 to 20 to the right and downwards, so it touches the corner.
    bgRect->set_anchoredPosition(Vector2(10.0f, -10.0f));
    bgRect->set_sizeDelta(Vector2(20.0f, 20.0f));
    Ref<RectTransform> checkmarkRect = RectOf(checkmark);
    checkmarkRect->set_anchorMin(Vector2(0.5f, 0.5f));
    checkmarkRect->set_anchorMax(Vector2(0.5f, 0.5f));
    checkmarkRect->set_anchoredPosition(Vector2(0.0f, 0.0f));
    checkmarkRect->set_sizeDelta(Vector2(20.0f, 20.0f));
    Ref<RectTransform> labelRect = RectOf(childLabel);
    labelRect->set_anchorMin(Vector2(0.0f, 0.0f));
    labelRect->set_anchorMax(Vector2(1.0f, 1.0f));
    // The box ends at 20, so starting the label at 23 leaves a gap of 3.
    labelRect->set_offsetMin(Vector2(23.0f, 1.0f));
    labelRect->set_offsetMax(Vector2(-5.0f, -2.0f));
    return toggleRoot;
}

// Typed text and placeholder are two text children with the same rectangle, both handed to the
// field at the end.
Ref<GameObject> DefaultControls::CreateInputField(const Resources& resources)
{
    Ref<GameObject> root = CreateUIElementRoot(kInputFieldName, kThickElementSize);
    Ref<GameObject> placeholder = CreateUIObject(kPlaceholderName, root);
    Ref<GameObject> childText = CreateUIObject(kTextName, root);
    const Color selectable = kDefaultSelectableColor;
    AddImage(root, resources.inputField, true, &selectable);
    Ref<InputField> field = root->AddComponent<InputField>();
    SetDefaultColorTransitionValues(field);

    Ref<Component> text = AddText(childText, "");
    // With rich text off, markup typed by a user is shown as plain characters instead of being
    // applied as formatting.
    if (IText* t = AsText(text))
        t->set_supportRichText(false);
    SetDefaultTextValues(text);
    Ref<Component> placeholderText = AddText(placeholder, kPlaceholderText);
    if (IText* t = AsText(placeholderText))
        t->set_fontStyle(FontStyle::Italic);
    // Read after SetDefaultTextValues has coloured the text, so the placeholder is derived from
    // the final text colour. If either component offers no IGraphic, the placeholder keeps its own
    // colour.
    IGraphic* textGraphic = AsGraphic(text);
    if (IGraphic* g = AsGraphic(placeholderText); g && textGraphic)
    {
        Color c = textGraphic->get_color();
        // Scales the alpha instead of fixing it: 1.0 becomes 0.5 and 0.8 would become 0.4.
        c.a *= 0.5f;
        g->set_color(c);
    }
    for (const Ref<GameObject>& child : {childText, placeholder})
    {
        Ref<RectTransform> rt = RectOf(child);
        rt->set_anchorMin(Vector2(0.0f, 0.0f));
        rt->set_anchorMax(Vector2(1.0f, 1.0f));
        rt->set_sizeDelta(Vector2(0.0f, 0.0f));
        // These margins decide the final size: a field of 160 by 30 leaves 140 by 17 for the text.
        rt->set_offsetMin(Vector2(10.0f, 6.0f));
        rt->set_offsetMax(Vector2(-10.0f, -7.0f));
    }
    field->set_textComponent(text);
    field->set_placeholder(placeholderText);
    return root;
}

// Builds the visible control, made of root, label and arrow, and under it a template holding a
// scroll view with one sample item. The objects come first, then the components, then the layout,
// and the template is switched off last.
Ref<GameObject> DefaultControls::CreateDropdown(const Resources& resources)
{
    Ref<GameObject> root = CreateUIElementRoot(kDropdownName, kThickElementSize);
    Ref<GameObject> label = CreateUIObject(kLabelName, root);
    Ref<GameObject> arrow = CreateUIObject(kArrowName, root);
    Ref<GameObject> templateGo = CreateUIObject(kTemplateName, root);
    Ref<GameObject> viewport = CreateUIObject(kViewportName, templateGo);
    Ref<GameObject> content = CreateUIObject(kContentName, viewport);
    Ref<GameObject> item = CreateUIObject(kItemName, content);
    Ref<GameObject> itemBackground = CreateUIObject(kItemBackgroundName, item);
    Ref<GameObject> itemCheckmark = CreateUIObject(kItemCheckmarkName, item);
    Ref<GameObject> itemLabel = CreateUIObject(kItemLabelName, item);

    Ref<GameObject> scrollbarGo = CreateScrollbar(resources);
    scrollbarGo->set_name(kScrollbarName);
    // Attaching brings the scrollbar's children along and gives them the template's layer.
    SetParentAndAlign(scrollbarGo, templateGo);
    const Ref<Scrollbar> scrollbar = scrollbarGo->GetComponent<Scrollbar>();
    // The direction is set before the rectangle is laid out, so the anchors, pivot and size
    // written below are the ones that stay.
    scrollbar->SetDirection(Scrollbar::Direction::BottomToTop, true);
    Ref<RectTransform> vRect = RectOf(scrollbarGo);
    vRect->set_anchorMin(Vector2(1.0f, 0.0f));
    vRect->set_anchorMax(Vector2(1.0f, 1.0f));
    vRect->set_pivot(Vector2(1.0f, 1.0f));
    // The width is read back and kept, while the height delta becomes zero, so the bar stretches
    // along the full right edge.
    vRect->set_sizeDelta(Vector2(vRect->get_sizeDelta().x, 0.0f));

    Ref<Component> itemLabelText = AddText(itemLabel, "");
    SetDefaultTextValues(itemLabelText);
    if (IText* t = AsText(itemLabelText))
        t->set_alignment(TextAnchor::MiddleLeft);

    const Color itemBackgroundColor = Color32(245, 245, 245, 255);
    // A null sprite leaves a plain filled rectangle in a light grey, 245 of 255 per channel.
    Ref<Component> itemBackgroundImage = AddImage(itemBackground, nullptr, false, &itemBackgroundColor);
    Ref<Component> itemCheckmarkImage = AddImage(itemCheckmark, resources.checkmark, false, nullptr);

    Ref<Toggle> itemToggle = item->AddComponent<Toggle>();
    itemToggle->set_targetGraphic(itemBackgroundImage);
    itemToggle->graphic = itemCheckmarkImage;
    // Switched on after the checkmark has been assigned as the graphic, so the toggle already
    // knows what to show.
    itemToggle->set_isOn(true);

    AddImage(templateGo, resources.standard, true, nullptr);
    Ref<ScrollRect> templateScrollRect = templateGo->AddComponent<ScrollRect>();
    templateScrollRect->set_content(RectOf(content));
    templateScrollRect->set_viewport(RectOf(viewport));
    // The list scrolls vertically only; no horizontal scrollbar is assigned either.
    templateScrollRect->set_horizontal(false);
    templateScrollRect->set_movementType(ScrollRect::MovementType::Clamped);
    templateScrollRect->set_verticalScrollbar(scrollbar);
    // With this setting the viewport takes over the scrollbar's space when the bar is not needed.
    templateScrollRect->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    // A negative spacing lets the viewport and the bar overlap by 3 instead of leaving a gap.
    templateScrollRect->set_verticalScrollbarSpacing(-3.0f);

    // The mask clips the items to the viewport, and the image added next supplies the shape it
    // clips to.
    GraphicFactory().AddMask(viewport, false);
    AddImage(viewport, resources.mask, true, nullptr);

    Ref<Component> labelText = AddText(label, "");
    SetDefaultTextValues(labelText);
    if (IText* t = AsText(labelText))
        t->set_alignment(TextAnchor::MiddleLeft);
    AddImage(arrow, resources.dropdown, false, nullptr);

    const Color selectable = kDefaultSelectableColor;
    Ref<Component> backgroundImage = AddImage(root, resources.standard, true, &selectable);
    Ref<Dropdown> dropdown = root->AddComponent<Dropdown>();
    dropdown->set_targetGraphic(backgroundImage);
    SetDefaultColorTransitionValues(dropdown);
    // The dropdown receives the template's rectangle along with the caption and the item label,
    // which lie in different branches of the hierarchy.
    dropdown->set_template(RectOf(templateGo));
    dropdown->set_captionText(labelText);
    dropdown->set_itemText(itemLabelText);
    if (IText* t = AsText(itemLabelText))
        t->set_text(String::New(kOptionAText));
    for (const char* option : {kOptionAText, kOptionBText, kOptionCText})
        dropdown->get_options()->Add(New<Dropdown::OptionData>(String::New(option)));
    // The options were appended straight to the list, so the caption is refreshed explicitly once
    // the last one is in.
    dropdown->RefreshShownValue();

    // The right margin of 25 is just what the arrow needs: it is 20 wide and centred 15 from the
    // right edge, so it covers the strip from 5 to 25.
    SetOffsets(label, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector2(10.0f, 6.0f), Vector2(-25.0f, -7.0f));
    Ref<RectTransform> arrowRect = RectOf(arrow);
    arrowRect->set_anchorMin(Vector2(1.0f, 0.5f));
    arrowRect->set_anchorMax(Vector2(1.0f, 0.5f));
    arrowRect->set_sizeDelta(Vector2(20.0f, 20.0f));
    arrowRect->set_anchoredPosition(Vector2(-15.0f, 0.0f));
    Ref<RectTransform> templateRect = RectOf(templateGo);
    templateRect->set_anchorMin(Vector2(0.0f, 0.0f));
    templateRect->set_anchorMax(Vector2(1.0f, 0.0f));
    // With the anchors on the root's bottom edge and the pivot at the template's top, the list
    // hangs below the control. The position of 2 moves it up so that it overlaps the control
    // slightly.
    templateRect->set_pivot(Vector2(0.5f, 1.0f));
    templateRect->set_anchoredPosition(Vector2(0.0f, 2.0f));
    templateRect->set_sizeDelta(Vector2(0.0f, 150.0f));
    Ref<RectTransform> viewportRect = RectOf(viewport);
    viewportRect->set_anchorMin(Vector2(0.0f, 0.0f));
    viewportRect->set_anchorMax(Vector2(1.0f, 1.0f));
    // With the pivot on the left edge, the whole 18 is taken from the right, where the scrollbar
    // stands.
    viewportRect->set_sizeDelta(Vector2(-18.0f, 0.0f));
    viewportRect->set_pivot(Vector2(0.0f, 1.0f));
    Ref<RectTransform> contentRect = RectOf(content);
    contentRect->set_anchorMin(Vector2(0.0f, 1.0f));
    contentRect->set_anchorMax(Vector2(1.0f, 1.0f));
    contentRect->set_pivot(Vector2(0.5f, 1.0f));
    contentRect->set_anchoredPosition(Vector2(0.0f, 0.0f));
    // The content is 28 high and the centred item 20, which leaves 4 above and 4 below.
    contentRect->set_sizeDelta(Vector2(0.0f, 28.0f));
    Ref<RectTransform> itemRect = RectOf(item);
    itemRect->set_anchorMin(Vector2(0.0f, 0.5f));
    itemRect->set_anchorMax(Vector2(1.0f, 0.5f));
    itemRect->set_sizeDelta(Vector2(0.0f, 20.0f));
    SetRect(itemBackground, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector2(0.0f, 0.0f));
    Ref<RectTransform> checkRect = RectOf(itemCheckmark);
    checkRect->set_anchorMin(Vector2(0.0f, 0.5f));
    checkRect->set_anchorMax(Vector2(0.0f, 0.5f));
    checkRect->set_sizeDelta(Vector2(20.0f, 20.0f));
    // Centred at 10 with a width of 20, the checkmark fills 0 to 20, and the item label starts at
    // 20.
    checkRect->set_anchoredPosition(Vector2(10.0f, 0.0f));
    SetOffsets(itemLabel, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector2(20.0f, 1.0f), Vector2(-10.0f, -2.0f));

    // Hidden last, once the setup is complete; the template is only a pattern for the list and
    // should not show on a closed dropdown.
    templateGo->SetActive(false);
    return root;
}

// Makes two scrollbars with CreateScrollbar and lays them along the bottom and right edges, then
// connects them with the viewport and content through a ScrollRect on the root.
Ref<GameObject> DefaultControls::CreateScrollView(const Resources& resources)
{
    Ref<GameObject> root = CreateUIElementRoot(kScrollViewName, Vector2(200.0f, 200.0f));
    Ref<GameObject> viewport = CreateUIObject(kViewportName, root);
    Ref<GameObject> content = CreateUIObject(kContentName, viewport);

    Ref<GameObject> hScrollbar = CreateScrollbar(resources);
    hScrollbar->set_name(kHorizontalScrollbarName);
    SetParentAndAlign(hScrollbar, root);
    Ref<RectTransform> hRect = RectOf(hScrollbar);
    hRect->set_anchorMin(Vector2(0.0f, 0.0f));
    hRect->set_anchorMax(Vector2(1.0f, 0.0f));
    hRect->set_pivot(Vector2(0.0f, 0.0f));
    // The mirror image of the vertical case: the width delta is zeroed to stretch the bar along
    // the bottom, and the bar's thickness is kept in y.
    hRect->set_sizeDelta(Vector2(0.0f, hRect->get_sizeDelta().y));

    Ref<GameObject> vScrollbar = CreateScrollbar(resources);
    vScrollbar->set_name(kVerticalScrollbarName);
    SetParentAndAlign(vScrollbar, root);
    // Turned before its width is read back below, as in the dropdown.
    vScrollbar->GetComponent<Scrollbar>()->SetDirection(Scrollbar::Direction::BottomToTop, true);
    Ref<RectTransform> vRect = RectOf(vScrollbar);
    vRect->set_anchorMin(Vector2(1.0f, 0.0f));
    vRect->set_anchorMax(Vector2(1.0f, 1.0f));
    vRect->set_pivot(Vector2(1.0f, 1.0f));
    vRect->set_sizeDelta(Vector2(vRect->get_sizeDelta().x, 0.0f));

    Ref<RectTransform> viewportRect = RectOf(viewport);
    viewportRect->set_anchorMin(Vector2(0.0f, 0.0f));
    viewportRect->set_anchorMax(Vector2(1.0f, 1.0f));
    // The viewport starts out filling the whole root; making room for visible scrollbars is left
    // to the visibility setting chosen below.
    viewportRect->set_sizeDelta(Vector2(0.0f, 0.0f));
    viewportRect->set_pivot(Vector2(0.0f, 1.0f));

    Ref<RectTransform> contentRect = RectOf(content);
    contentRect->set_anchorMin(Vector2(0.0f, 1.0f));
    contentRect->set_anchorMax(Vector2(1.0f, 1.0f));
    // The content is as wide as the viewport but 300 high. Against a root of 200 that leaves 100
    // to scroll vertically and nothing horizontally.
    contentRect->set_sizeDelta(Vector2(0.0f, 300.0f));
    // The pivot at the top left keeps the content's upper edge in place when its height changes,
    // so it grows downwards.
    contentRect->set_pivot(Vector2(0.0f, 1.0f));

    Ref<ScrollRect> scrollRect = root->AddComponent<ScrollRect>();
    scrollRect->set_content(contentRect);
    scrollRect->set_viewport(viewportRect);
    scrollRect->set_horizontalScrollbar(hScrollbar->GetComponent<Scrollbar>());
    scrollRect->set_verticalScrollbar(vScrollbar->GetComponent<Scrollbar>());
    scrollRect->set_horizontalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    scrollRect->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    scrollRect->set_horizontalScrollbarSpacing(-3.0f);
    scrollRect->set_verticalScrollbarSpacing(-3.0f);
    const Color panel = kPanelColor;
    // The panel image belongs to the root, while the mask image below belongs to the viewport; the
    // two are independent.
    AddImage(root, resources.background, true, &panel);

    GraphicFactory().AddMask(viewport, false);
    AddImage(viewport, resources.mask, true, nullptr);
    return root;
}
} // namespace OrvanEngine::UI

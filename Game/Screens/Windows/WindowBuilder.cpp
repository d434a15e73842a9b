/*
 * Assembles window and content object trees in code and hands their parts to the components that
 * use them. Build starts each window on an inactive canvas; most ids then go through Framed, which
 * adds the shared dim, panel, title, storage and close button. The id's own case adds what is
 * special to it, and Finish activates the object last, because components such as WindowFrame read
 * their fields while awakening. BuildContent makes the content objects apart from any canvas and
 * returns them inactive.
 */
#include "Game/Screens/Windows/WindowBuilder.h"

#include <string>

#include "Game/Menus/MenuDirectory.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Screens/Windows/ContentWindows.h"
#include "Game/Screens/Windows/MessageContents.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "Game/Screens/Windows/SmallWindows.h"
#include "Game/Screens/Windows/StackedContentWindow.h"
#include "Game/Screens/Windows/TabbedContentMenu.h"
#include "Game/Screens/Windows/TabbedMenu.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Layout/CanvasScaler.h"

namespace Game
{
namespace window_builder_detail
{
using OrvanEngine::Ref;
using OrvanEngine::Vector2;

// The panel's flat colour and the dim's.
constexpr OrvanEngine::Color kPanelColour{0.23f, 0.27f, 0.36f, 1.0f};
constexpr OrvanEngine::Color kCloseColour{0.8f, 0.2f, 0.2f, 1.0f};
// Back is not a second close: its own face.
constexpr OrvanEngine::Color kBackColour{0.3f, 0.5f, 0.8f, 1.0f};

// Places a new object by anchors, given as fractions of its parent with y growing upwards. With
// zero size delta and zero offset the rectangle fills exactly the area between the anchors: {0.1,
// 0.25} to {0.9, 0.75} covers the middle 80 percent of the width and the middle half of the
// height. A null parent leaves the object unparented, as BuildContent needs.
Ref<OrvanEngine::RectTransform> Part(const Ref<OrvanEngine::Transform>& parent, const char* name, Vector2 min, Vector2 max)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
    // Passing false keeps the local values instead of preserving the world position, so the new
    // part takes on its parent's scale and place.
    if (parent)
        rect->SetParent(parent, false);
    rect->set_anchorMin(min);
    rect->set_anchorMax(max);
    rect->set_sizeDelta(Vector2(0, 0));
    rect->set_anchoredPosition(Vector2(0, 0));
    return rect;
}

// Turns a RectTransform reference into the base Transform reference that Part and the window
// fields take.
Ref<OrvanEngine::Transform> T(const Ref<OrvanEngine::RectTransform>& rect) { return Ref<OrvanEngine::Transform>(rect.Get()); }

Ref<OrvanEngine::UI::Text> Label(const Ref<OrvanEngine::Transform>& parent, const char* name, Vector2 min, Vector2 max)
{
    return Part(parent, name, min, max)->get_gameObject()->AddComponent<OrvanEngine::UI::Text>();
}

// The canvas object of a window, inactive until its window component is set up.
Ref<OrvanEngine::GameObject> Canvas(int32_t id)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window" + std::to_string(id));
    go->AddComponent<OrvanEngine::RectTransform>();
    Ref<OrvanEngine::Canvas> canvas = go->AddComponent<OrvanEngine::Canvas>();
    canvas->set_renderMode(OrvanEngine::RenderMode::ScreenSpaceOverlay);
    // The id sets the stacking order: window 25 sorts at 125 and so draws above window 9, which
    // sorts at 109.
    canvas->set_sortingOrder(100 + id);
    go->AddComponent<OrvanEngine::UI::CanvasScaler>()->set_referenceResolution(Vector2(CanvasMenuBase::kReferenceWidth, CanvasMenuBase::kWideReferenceHeight));
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    // Components added from here on do not awaken yet, which leaves time to fill in their fields
    // before Finish.
    go->SetActive(false);
    return go;
}

// Carries the shared parts out of Frame, so that Framed can assign them and a case in BuildFramed
// can attach more to the panel, content root or close button.
struct FrameParts
{
    Ref<MenuImageFader> dim;
    Ref<OrvanEngine::CanvasGroup> panel;
    Ref<OrvanEngine::RectTransform> contentRoot;
    Ref<OrvanEngine::RectTransform> storage;
    Ref<OrvanEngine::UI::Button> close;
    Ref<OrvanEngine::UI::Text> title;
};

// Builds the parts common to framed windows. Siblings draw in the order they are added, so the dim
// must come before the panel to lie behind it. Title, content and close button are children of the
// panel and so follow its scale and its group alpha, while the dim and the storage stay outside
// it.
FrameParts Frame(const Ref<OrvanEngine::GameObject>& go)
{
    FrameParts parts;
    const Ref<OrvanEngine::Transform> top = go->get_transform();
    Ref<OrvanEngine::RectTransform> dim = Part(top, "Dim", {0, 0}, {1, 1});
    Ref<OrvanEngine::UI::Image> dimImage = dim->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    // The dim starts fully transparent; its alpha is raised later through the fader, which works
    // on this image.
    dimImage->set_color(OrvanEngine::Color(0, 0, 0, 0));
    parts.dim = dim->get_gameObject()->AddComponent<MenuImageFader>();
    parts.dim->Graphic = dimImage;
    Ref<OrvanEngine::RectTransform> panel = Part(top, "Panel", {0.1f, 0.25f}, {0.9f, 0.75f});
    panel->get_gameObject()->AddComponent<OrvanEngine::UI::Image>()->set_color(kPanelColour);
    parts.panel = panel->get_gameObject()->AddComponent<OrvanEngine::CanvasGroup>();
    parts.title = Label(T(panel), "Title", {0.05f, 0.87f}, {0.8f, 0.98f});
    parts.contentRoot = Part(T(panel), "Content", {0, 0}, {1, 0.85f});
    // An inactive parent with no area, where a content can be parked: whatever is moved under it
    // stays hidden, whatever its own active flag says.
    parts.storage = Part(top, "Storage", {0, 0}, {0, 0});
    parts.storage->get_gameObject()->SetActive(false);
    Ref<OrvanEngine::RectTransform> close = Part(T(panel), "Close", {0.85f, 0.88f}, {0.98f, 0.98f});
    Ref<OrvanEngine::UI::Image> closeImage = close->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    closeImage->set_color(kCloseColour);
    parts.close = close->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
    parts.close->set_targetGraphic(closeImage);
    return parts;
}

// Creates the frame, adds the window component W and fills in the fields that WindowFrame works
// with. The window comes back still inactive, so the caller can set the fields of W itself before
// calling Finish. The parts argument is output only; its earlier value is overwritten.
template <class W>
Ref<W> Framed(int32_t id, FrameParts& parts)
{
    Ref<OrvanEngine::GameObject> go = Canvas(id);
    parts = Frame(go);
    Ref<W> window = go->AddComponent<W>();
    window->Id = id;
    window->Dim = parts.dim;
    window->PanelGroup = parts.panel;
    window->ContentRoot = T(parts.contentRoot);
    window->StorageParent = T(parts.storage);
    window->CloseControl = parts.close;
    window->TitleText = parts.title;
    return window;
}

// Makes one button face that fills its parent, with the icon in the left 30 percent and the label
// in the rest.
Ref<PopupButtonFace> Face(const Ref<OrvanEngine::Transform>& parent, const char* name)
{
    Ref<OrvanEngine::RectTransform> rect = Part(parent, name, {0, 0}, {1, 1});
    Ref<PopupButtonFace> face = rect->get_gameObject()->AddComponent<PopupButtonFace>();
    face->Icon = Part(T(rect), "Icon", {0, 0}, {0.3f, 1})->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    face->Label = Label(T(rect), "Label", {0.3f, 0}, {1, 1});
    return face;
}

// Must be the last step for a window. Activation awakens its components, and a field set after
// that would be missed by code such as WindowFrame::OnAwake, which adds the close listener only if
// CloseControl is already there.
Ref<CanvasMenuBase> Finish(const Ref<CanvasMenuBase>& window)
{
    window->get_gameObject()->SetActive(true);
    return window;
}

// Builds the windows that use the shared frame, and returns null for an id without a case. A new
// case also needs its id in Builds.
Ref<CanvasMenuBase> BuildFramed(int32_t id)
{
    FrameParts parts;
    switch (id)
    {
    case 27:
    {
        Ref<FadingContentWindow> w = Framed<FadingContentWindow>(id, parts);
        w->PanelFader = parts.panel->get_gameObject()->AddComponent<CanvasFader>();
        w->PanelFader->Group = parts.panel;
        return Finish(w);
    }
    case 28:
    case 12:
    {
        // Both arms of the conditional need one type, so the InstantContentFrame made for id 12 is
        // converted to a SingleContentWindow reference. The component on the object is still an
        // InstantContentFrame.
        Ref<SingleContentWindow> w = id == 28 ? Framed<SingleContentWindow>(id, parts) : Ref<SingleContentWindow>(Framed<InstantContentFrame>(id, parts).Get());
        w->CloseObject = parts.close->get_gameObject();
        return Finish(w);
    }
    case 9:
    {
        Ref<StackedContentWindow> w = Framed<StackedContentWindow>(id, parts);
        const Ref<OrvanEngine::Transform> panel = parts.panel->get_transform();
        w->SubtitleText = Label(panel, "Subtitle", {0.05f, 0.8f}, {0.8f, 0.87f});
        w->CaptionText = Label(panel, "Caption", {0.05f, 0.02f}, {0.95f, 0.08f});
        Ref<ContentPanelHost> host = parts.contentRoot->get_gameObject()->AddComponent<ContentPanelHost>();
        // The host's awakening clones container A: the host is added while the window is inactive.
        host->ContainerA = T(Part(T(parts.contentRoot), "Container", {0, 0}, {1, 1}));
        Ref<OrvanEngine::RectTransform> back = Part(panel, "Back", {0.02f, 0.88f}, {0.15f, 0.98f});
        back->get_gameObject()->AddComponent<OrvanEngine::UI::Image>()->set_color(kBackColour);
        back->get_gameObject()->AddComponent<OrvanEngine::UI::Button>()->get_onClick()->AddListener(
            OrvanEngine::ScriptAction<>(w, &StackedContentWindow::GoBack));
        // The back button and the tab bar both start hidden; the host holds references to them so
        // that they can be shown later.
        back->get_gameObject()->SetActive(false);
        host->BackButton = back->get_gameObject();
        Ref<OrvanEngine::RectTransform> bar = Part(panel, "Tabs", {0, 0.78f}, {1, 0.85f});
        bar->get_gameObject()->SetActive(false);
        host->TabBar = bar->get_gameObject();
        for (int i = 0; i < 3; ++i)
        {
            // The float divisor matters, since i / 3 in whole numbers would give 0 for all three
            // tabs. Here tab 1 spans one third to two thirds of the bar.
            Ref<OrvanEngine::RectTransform> tab = Part(T(bar), "Tab", {i / 3.0f, 0}, {(i + 1) / 3.0f, 1});
            Ref<ContentTabButton> button = tab->get_gameObject()->AddComponent<ContentTabButton>();
            button->Background = tab->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
            button->Label = Label(T(tab), "Label", {0, 0}, {1, 1});
            host->TabButtons.push_back(button);
        }
        w->Host = host;
        return Finish(w);
    }
    case 10:
    {
        Ref<ContentPopupMenu> w = Framed<ContentPopupMenu>(id, parts);
        const Ref<OrvanEngine::Transform> panel = parts.panel->get_transform();
        w->BodyText = Label(panel, "Body", {0.05f, 0.3f}, {0.95f, 0.75f});
        w->IconImage = Part(panel, "Icon", {0.05f, 0.75f}, {0.2f, 0.85f})->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
        Ref<OrvanEngine::RectTransform> button = Part(panel, "Button", {0.3f, 0.05f}, {0.7f, 0.2f});
        Ref<OrvanEngine::UI::Image> buttonImage = button->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
        w->ActionButton = button->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
        w->ActionButton->set_targetGraphic(buttonImage);
        // Both faces fill the same button, so one of them has to start inactive or their labels
        // would overlap.
        w->LabelLayout = Face(T(button), "LabelFace");
        w->IconLabelLayout = Face(T(button), "IconLabelFace");
        w->IconLabelLayout->get_gameObject()->SetActive(false);
        w->FeatureBadge = Part(panel, "Badge", {0.8f, 0.75f}, {0.9f, 0.85f})->get_gameObject();
        w->FeatureBadge->SetActive(false);
        w->ItemParent = T(Part(panel, "Item", {0.4f, 0.2f}, {0.6f, 0.3f}));
        w->StaticLabel = Label(panel, "Static", {0.05f, 0.2f}, {0.95f, 0.3f});
        return Finish(w);
    }
    case 20:
        return Finish(Framed<ScrollListMenu>(id, parts));
    case 3:
    {
        Ref<PointerPopupMenu> w = Framed<PointerPopupMenu>(id, parts);
        w->Area = parts.contentRoot;
        return Finish(w);
    }
    case 25:
    {
        Ref<TabbedMenu> w = Framed<TabbedMenu>(id, parts);
        const Ref<OrvanEngine::Transform> panel = parts.panel->get_transform();
        Ref<OrvanEngine::RectTransform> bar = Part(panel, "Tabs", {0, 0.78f}, {1, 0.86f});
        Ref<OrvanEngine::RectTransform> pages = Part(T(parts.contentRoot), "Pages", {0, 0}, {1, 1});
        // Adds one button and one page per turn, because TabbedMenu pairs them by child index. The
        // image on each button is the component whose sprite it swaps between the selected and
        // normal state.
        for (int i = 0; i < 3; ++i)
        {
            Part(T(bar), "Tab", {i / 3.0f, 0}, {(i + 1) / 3.0f, 1})->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
            Part(T(pages), "Page", {0, 0}, {1, 1});
        }
        // Both parents are complete at this point. TabbedMenu::OnFrameAwake lists their children
        // during Finish, and a tab added later would not be in its lists.
        w->TabBar = T(bar);
        w->Pages = T(pages);
        return Finish(w);
    }
    case 32:
    {
        Ref<TabbedContentMenu> w = Framed<TabbedContentMenu>(id, parts);
        const Ref<OrvanEngine::Transform> panel = parts.panel->get_transform();
        w->SubtitleText = Label(panel, "Subtitle", {0.05f, 0.8f}, {0.8f, 0.87f});
        w->CaptionText = Label(panel, "Caption", {0.05f, 0.02f}, {0.95f, 0.08f});
        Ref<OrvanEngine::RectTransform> bar = Part(panel, "Tabs", {0, 0.7f}, {1, 0.8f});
        // The three lists grow together, so index i means the same tab in TabButtons, TabBadges
        // and TabMarkers. Each tab takes a quarter of the bar: tab 2 spans 0.5 to 0.75.
        for (int i = 0; i < 4; ++i)
        {
            Ref<OrvanEngine::RectTransform> tab = Part(T(bar), "Tab", {i / 4.0f, 0}, {(i + 1) / 4.0f, 1});
            Ref<TabButtonView> view = tab->get_gameObject()->AddComponent<TabButtonView>();
            view->Background = tab->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
            view->Icon = Part(T(tab), "Icon", {0.1f, 0.1f}, {0.9f, 0.9f})->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
            view->Label = Label(T(tab), "Label", {0, 0}, {1, 1});
            w->TabButtons.push_back(view);
            w->TabBadges.push_back(Part(T(tab), "Badge", {0.8f, 0.8f}, {1, 1})->get_gameObject());
            w->TabMarkers.push_back(Part(T(tab), "Marker", {0, 0.8f}, {0.2f, 1})->get_gameObject());
        }
        return Finish(w);
    }
    default:
        return nullptr;
    }
}
} // namespace window_builder_detail

// Must list the same ids that Build can make: 5, 6 and 36 are handled in Build itself, the others
// are cases of BuildFramed.
bool WindowBuilder::Builds(int32_t id)
{
    switch (id)
    {
    case 3: case 5: case 6: case 9: case 10: case 12: case 20: case 25: case 27: case 28: case 32: case 36: return true;
    default: return false;
    }
}

OrvanEngine::Ref<CanvasMenuBase> WindowBuilder::Build(int32_t id)
{
    using namespace window_builder_detail;
    // These two ids get a bare canvas with a PlainWindow, without dim, panel or close button.
    if (id == 6 || id == 36)
    {
        Ref<OrvanEngine::GameObject> go = Canvas(id);
        Ref<PlainWindow> w = go->AddComponent<PlainWindow>();
        w->Id = id;
        return Finish(w);
    }
    // This window has a small panel of its own instead of the shared frame, split into an upper
    // half for the floor label and a lower half for the note.
    if (id == 5)
    {
        Ref<OrvanEngine::GameObject> go = Canvas(id);
        Ref<OrvanEngine::RectTransform> panel = Part(go->get_transform(), "Panel", {0.2f, 0.4f}, {0.8f, 0.6f});
        panel->get_gameObject()->AddComponent<OrvanEngine::UI::Image>()->set_color(kPanelColour);
        Ref<FloorInfoMenu> w = go->AddComponent<FloorInfoMenu>();
        w->FloorLabel = Label(T(panel), "Floor", {0, 0.5f}, {1, 1});
        w->NoteLabel = Label(T(panel), "Note", {0, 0}, {1, 0.5f});
        return Finish(w);
    }
    return BuildFramed(id);
}

// Returns the content without a parent and still inactive, or null for an unknown id. Unlike Build
// it never activates the object, so the caller decides where it goes and when it awakens;
// WindowFrame::LoadContent, for one, parents and opens a content before it activates it.
OrvanEngine::Ref<OrvanEngine::GameObject> WindowBuilder::BuildContent(int32_t id)
{
    using namespace window_builder_detail;
    if (id != 34 && id != 59 && id != 79 && id != 81)
        return nullptr;
    Ref<OrvanEngine::RectTransform> rect = Part(nullptr, std::to_string(id).c_str(), {0, 0}, {1, 1});
    Ref<OrvanEngine::GameObject> go = rect->get_gameObject();
    go->SetActive(false);
    const Ref<OrvanEngine::Transform> t = T(rect);
    if (id == 59)
    {
        Ref<MessageContent> c = go->AddComponent<MessageContent>();
        c->BodyLabel = Label(t, "Body", {0.05f, 0.3f}, {0.95f, 0.95f});
        c->FooterLabel = Label(t, "Footer", {0.05f, 0.05f}, {0.95f, 0.3f});
        return go;
    }
    if (id == 34)
    {
        Ref<PlayerTextContent> c = go->AddComponent<PlayerTextContent>();
        c->Label = Label(t, "Label", {0.05f, 0.1f}, {0.95f, 0.9f});
        // The holder is the label's own object, so switching it off hides the text but leaves the
        // content object itself unaffected.
        c->Holder = c->Label->get_gameObject();
        c->Holder->SetActive(false);
        return go;
    }
    // The image is made first because the button needs it as its target graphic, the part it tints
    // on interaction.
    auto button = [&](const char* name, Vector2 min, Vector2 max) {
        Ref<OrvanEngine::RectTransform> r = Part(t, name, min, max);
        Ref<OrvanEngine::UI::Image> image = r->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
        Ref<OrvanEngine::UI::Button> b = r->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
        b->set_targetGraphic(image);
        return b;
    };
    if (id == 79)
    {
        Ref<ListChoiceMenu> c = go->AddComponent<ListChoiceMenu>();
        c->MessageText = Label(t, "Message", {0.05f, 0.7f}, {0.95f, 0.95f});
        c->RefA = button("A", {0.05f, 0.05f}, {0.45f, 0.2f});
        c->RefB = button("B", {0.55f, 0.05f}, {0.95f, 0.2f});
        c->RefC = button("C", {0.05f, 0.22f}, {0.45f, 0.35f});
        c->RefD = button("D", {0.55f, 0.22f}, {0.95f, 0.35f});
        // Choices stack upwards from the bottom: choice 0 covers heights 0.40 to 0.48 and choice 2
        // covers 0.60 to 0.68. That keeps them between the upper button row, ending at 0.35, and
        // the message, starting at 0.7.
        for (int i = 0; i < 3; ++i)
            c->Choices.push_back(button("Choice", {0.05f, 0.4f + 0.1f * i}, {0.95f, 0.48f + 0.1f * i}));
        return go;
    }
    // Only id 81 can get here, as the check at the top rejected unknown ids and the other three
    // have returned.
    Ref<CountChoiceMenu> c = go->AddComponent<CountChoiceMenu>();
    c->OptionalPart = Part(t, "Optional", {0, 0.8f}, {1, 1})->get_gameObject();
    c->FirstCountText = Label(t, "FirstCount", {0.05f, 0.6f}, {0.95f, 0.75f});
    c->SecondCountText = Label(t, "SecondCount", {0.05f, 0.45f}, {0.95f, 0.6f});
    c->PairA = Part(t, "PairA", {0.05f, 0.3f}, {0.45f, 0.45f})->get_gameObject();
    c->PairB = Part(t, "PairB", {0.55f, 0.3f}, {0.95f, 0.45f})->get_gameObject();
    c->ModeText = Label(t, "Mode", {0.05f, 0.05f}, {0.95f, 0.3f});
    return go;
}
} // namespace Game

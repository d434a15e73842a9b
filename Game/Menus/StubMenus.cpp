/*
 * Builds the plain windows and placeholder contents in code, opens and closes them, and runs the
 * links content. When a hosting window opens, it borrows its content from the menu directory, puts
 * it under its content root and runs its opening; closing undoes this and hands the content back.
 * m_Content holds the borrowed content in between, and a press on the close control is offered to
 * it first. Texts are looked up by key on opening, so they follow the current language. References
 * have to be set on an inactive object, since activation awakens it and binds its buttons.
 */
#include "Game/Menus/StubMenus.h"

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Settings/LinkHandler.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Layout/CanvasScaler.h"

namespace Game
{
namespace
{
// Makes a child that fills the part of its parent between the two anchors, given as fractions of
// the parent's size. With a zero size delta nothing is added to that area: {0.1, 0.25} to {0.9,
// 0.75} covers 80% of the width and half of the height. Equal anchors give a child of no size.
OrvanEngine::Ref<OrvanEngine::RectTransform> Child(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, const char* name, OrvanEngine::Vector2 min,
                                                   OrvanEngine::Vector2 max)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    OrvanEngine::Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
    rect->SetParent(parent, false);
    rect->set_anchorMin(min);
    rect->set_anchorMax(max);
    rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
    rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
    return rect;
}

// The text of a key on a label, shown as it is opened (the language may have changed since).
void StubShowKey(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const OrvanEngine::Ref<OrvanEngine::String>& key)
{
    // A missing label or key is no error; the label keeps the text it has.
    if (label && key)
        label->set_text(OrvanEngine::String::New(LocalizedText::Get(OrvanEngine::ToUTF8(key))));
}

OrvanEngine::Ref<OrvanEngine::UI::Text> StubLabel(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, const char* name, OrvanEngine::Vector2 min,
                                                  OrvanEngine::Vector2 max)
{
    OrvanEngine::Ref<OrvanEngine::RectTransform> rect = Child(parent, name, min, max);
    OrvanEngine::Ref<OrvanEngine::UI::Text> text = rect->get_gameObject()->AddComponent<OrvanEngine::UI::Text>();
    text->AssignDefaultFont();
    text->set_fontSize(48);
    text->set_alignment(OrvanEngine::UI::TextAnchor::MiddleCenter);
    return text;
}
} // namespace

void StubContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&) { StubShowKey(Title, TitleKey); }

OrvanEngine::Enumerator LinksMenu::OnCloseRoutine()
{
    Refresh();
    co_return;
}

void LinksMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&) { Refresh(); }

void LinksMenu::OnRefresh()
{
    struct Row
    {
        const OrvanEngine::Ref<OrvanEngine::UI::Text>& label;
        int32_t key;   // 1 to 9
        bool upper;
    };
    // The labels do not follow the order of the keys: Text2 shows key 4 and Text8 shows key 2.
    // Headings are marked true and shown in upper case, descriptions false. A label added here
    // needs its key's number counted from 1.
    const Row rows[] = {{Text1, 1, true}, {Text2, 4, true}, {Text3, 5, false}, {Text4, 6, true}, {Text5, 7, false},
                        {Text6, 8, true}, {Text7, 9, false}, {Text8, 2, true}, {Text9, 3, false}};
    for (const Row& row : rows)
        if (row.label)
        {
            // Key numbers start at 1 and the array at 0, so key 4 reads kKeys[3], "links.news".
            const std::string text = LocalizedText::Get(kKeys[row.key - 1]);
            row.label->set_text(OrvanEngine::String::New(row.upper ? ToUpperInvariant(text) : text));
        }
    SetHeader();
}

void LinksMenu::SetHeader()
{
    // The cast gives null when the opener is not a CanvasMenuBase, and the header is then left
    // alone.
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(ToUpperInvariant(LocalizedText::Get(kTitleKey)), std::string(), std::string());
}

void LinksMenu::OnAwake()
{
    // Paired with the buttons below by index, so both arrays must keep the same order and length
    // as the loop's 4. A button that is not set is passed over, and the others are still bound.
    void (LinksMenu::*actions[])() = {&LinksMenu::OpenLink1, &LinksMenu::OpenLink2, &LinksMenu::OpenLink3, &LinksMenu::OpenLink4};
    const OrvanEngine::Ref<OrvanEngine::UI::Button> buttons[] = {Link1, Link2, Link3, Link4};
    for (size_t i = 0; i < 4; ++i)
        if (buttons[i])
            buttons[i]->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), actions[i]));
}

// The link's number is its button's, not that of the balance field. The balance is read at each
// press and not when the button is bound, so a changed address is used from the next press on.
void LinksMenu::OpenLink1() { LinkHandler::Follow(Core::ServiceRegistry::get_Balance().LinkText2); }
void LinksMenu::OpenLink2() { LinkHandler::Follow(Core::ServiceRegistry::get_Balance().LinkText1); }
void LinksMenu::OpenLink3() { LinkHandler::Follow(Core::ServiceRegistry::get_Balance().LinkText5); }
void LinksMenu::OpenLink4() { LinkHandler::Follow(Core::ServiceRegistry::get_Balance().LinkText3); }

void LinksMenu::Close()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}

void StubWindow::OnAwake()
{
    if (CloseButton)
        CloseButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &StubWindow::OnClosePressed));
}

void StubWindow::OnClosePressed()
{
    // The content is asked first. When it returns true it has dealt with the press itself and the
    // window stays open.
    if (m_Content && m_Content->OnClosePressed())
        return;
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager(); manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}

// The parameters are taken by value because a coroutine can outlive its caller's variables; a
// reference could dangle after the first suspension.
OrvanEngine::Enumerator StubWindow::OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    if (Dim)
        Dim->FadeTo(0, 0.0f, kDimAlpha);
    StubShowKey(Header, TitleKey);
    // A host opened without a content id shows none.
    if (!Hosts || option == 0)
        co_return;
    // An id without a content opens the window without one (the directory names the id).
    const OrvanEngine::Ref<MenuDirectory>& directory = Ui::ServiceRegistry::get_MenuDirectory();
    OrvanEngine::Ref<OrvanEngine::GameObject> go = directory ? directory->GetPrefab(option) : nullptr;
    if (!go)
        co_return;
    // Without a content root the content hangs directly under the window. Passing false keeps its
    // local layout, so its anchors apply to the new parent.
    go->get_transform()->SetParent(ContentRoot ? OrvanEngine::Ref<OrvanEngine::Transform>(ContentRoot.Get()) : get_transform(), false);
    m_Content = go->GetComponent<MenuBase>();
    // Activated before Open, so that a content shown for the first time has awakened and bound its
    // controls when its opening code runs.
    go->SetActive(true);
    if (!m_Content)
        co_return;
    // The window passes itself as the opener, which is how a content such as LinksMenu reaches the
    // window's header.
    m_Content->Open(OrvanEngine::RefTo<OrvanEngine::Component>(this), parameters);
    GAME_RUN_TO_END(m_Content->OpenRoutine(parameters));
}

// The flag is unnamed and has no effect: the content's closing routine is run in full either way.
OrvanEngine::Enumerator StubWindow::CloseRoutine(bool)
{
    if (m_Content)
    {
        // The local reference carries the content through the closing steps while m_Content is
        // already empty. From here on CurrentContent reports none, and a close press is no longer
        // offered to a content that is on its way out.
        const OrvanEngine::Ref<MenuBase> content = m_Content;
        m_Content = nullptr;
        // The routine runs to its end while the content is still active under this window; only
        // then is it closed, hidden and moved.
        GAME_RUN_TO_END(content->CloseRoutine());
        content->Close();
        content->get_gameObject()->SetActive(false);
        // Back to the directory, which keeps the one instance.
        if (const OrvanEngine::Ref<MenuDirectory>& directory = Ui::ServiceRegistry::get_MenuDirectory())
            content->get_transform()->SetParent(directory->get_transform(), false);
    }
}

OrvanEngine::Ref<StubWindow> StubWindow::Build(int32_t id, bool stacks, bool hosts)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window" + std::to_string(id));
    OrvanEngine::Ref<OrvanEngine::RectTransform> root = go->AddComponent<OrvanEngine::RectTransform>();
    OrvanEngine::Ref<OrvanEngine::Canvas> canvas = go->AddComponent<OrvanEngine::Canvas>();
    canvas->set_renderMode(OrvanEngine::RenderMode::ScreenSpaceOverlay);
    // Windows are layered by id: window 7 sorts at 107 and is drawn over window 3 at 103.
    canvas->set_sortingOrder(100 + id);
    OrvanEngine::Ref<OrvanEngine::UI::CanvasScaler> scaler = go->AddComponent<OrvanEngine::UI::CanvasScaler>();
    scaler->set_referenceResolution(OrvanEngine::Vector2(kReferenceWidth, kWideReferenceHeight));
    // Without a raycaster the canvas takes no pointer input, and the close button could not be
    // pressed.
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    go->AddComponent<OrvanEngine::CanvasGroup>();
    const OrvanEngine::Ref<OrvanEngine::Transform> top(root.Get());
    // Siblings are drawn in the order they are added, so the dim has to come before the panel to
    // lie behind it.
    OrvanEngine::Ref<OrvanEngine::RectTransform> dim = Child(top, "Dim", {0, 0}, {1, 1});
    OrvanEngine::Ref<OrvanEngine::UI::Image> dimImage = dim->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    // Starts fully transparent; OpenRoutine fades it through the fader.
    dimImage->set_color(OrvanEngine::Color(0, 0, 0, 0));
    OrvanEngine::Ref<MenuImageFader> fader = dim->get_gameObject()->AddComponent<MenuImageFader>();
    fader->Graphic = dimImage;
    OrvanEngine::Ref<OrvanEngine::RectTransform> panel = Child(top, "Panel", {0.1f, 0.25f}, {0.9f, 0.75f});
    panel->get_gameObject()->AddComponent<OrvanEngine::UI::Image>()->set_color(OrvanEngine::Color(0.23f, 0.27f, 0.36f, 1));
    // Takes the lower 85% of the panel. The header and the close control sit between 0.88 and
    // 0.98, side by side, so the content does not cover them.
    OrvanEngine::Ref<OrvanEngine::RectTransform> content = Child(OrvanEngine::Ref<OrvanEngine::Transform>(panel.Get()), "Content", {0, 0}, {1, 0.85f});
    // An inactive parent without size: whatever is put under it is not shown.
    OrvanEngine::Ref<OrvanEngine::RectTransform> storage = Child(top, "Storage", {0, 0}, {0, 0});
    storage->get_gameObject()->SetActive(false);
    OrvanEngine::Ref<OrvanEngine::RectTransform> close = Child(OrvanEngine::Ref<OrvanEngine::Transform>(panel.Get()), "Close", {0.85f, 0.88f}, {0.98f, 0.98f});
    OrvanEngine::Ref<OrvanEngine::UI::Image> closeImage = close->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    closeImage->set_color(OrvanEngine::Color(0.8f, 0.2f, 0.2f, 1));
    OrvanEngine::Ref<OrvanEngine::UI::Button> button = close->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
    OrvanEngine::Ref<OrvanEngine::UI::Text> header = StubLabel(OrvanEngine::Ref<OrvanEngine::Transform>(panel.Get()), "Header", {0.05f, 0.88f}, {0.8f, 0.98f});
    // The references before the window's own awakening, which binds the close control.
    go->SetActive(false);
    OrvanEngine::Ref<StubWindow> window = go->AddComponent<StubWindow>();
    window->Id = id;
    window->Stacks = stacks;
    window->Hosts = hosts;
    window->Dim = fader;
    window->Panel = panel;
    window->ContentRoot = content;
    window->StorageParent = storage;
    window->CloseButton = button;
    window->Header = header;
    // Window 12 gets the key "menu.window.12", which OpenRoutine looks up for the header.
    window->TitleKey = OrvanEngine::String::New("menu.window." + std::to_string(id));
    go->SetActive(true);
    return window;
}

OrvanEngine::Ref<OrvanEngine::GameObject> StubWindow::BuildContent(int32_t id)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(std::to_string(id));
    OrvanEngine::Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
    rect->set_anchorMin(OrvanEngine::Vector2(0, 0));
    rect->set_anchorMax(OrvanEngine::Vector2(1, 1));
    rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
    // Inactive before the component is added, so that the id, key and label are in place when it
    // awakens. It is returned inactive too; OpenRoutine activates it once it has a parent.
    go->SetActive(false);
    OrvanEngine::Ref<StubContent> content = go->AddComponent<StubContent>();
    content->Id = id;
    content->TitleKey = OrvanEngine::String::New("menu.content." + std::to_string(id));
    content->Title = StubLabel(OrvanEngine::Ref<OrvanEngine::Transform>(rect.Get()), "Title", {0, 0.4f}, {1, 0.6f});
    return go;
}
} // namespace Game

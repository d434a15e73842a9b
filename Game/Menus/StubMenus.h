#pragma once
// The frame every window id has until its screen is built, and the placeholder of
// every content id: a window that shows the content named by its option when it
// hosts contents, with a dim, a panel, a content root, a storage parent, a
// header and a close control; a content that shows its title key's text. Both
// are prefabs of the data (Menus/Window<id>, Menus/Content<id>); the frames made
// in code stand in for a bundle without them.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuDirectory.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class StubContent : public MenuBase
{
public:
    int32_t Id = 0;
    OrvanEngine::Ref<OrvanEngine::String> TitleKey;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Title;
    int32_t MenuId() const override { return Id; }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
};

// Content 60, the links content: four buttons opening the balance's outbound addresses
// (web addresses only, as every link of the game) under a heading, each with its heading
// and description; the nine labels are read again at every refresh, which opening and the
// close's first step run, so a language change shows at the next.
class LinksMenu : public StubContent
{
public:
    static constexpr int32_t kId = 60;
    static constexpr const char* kTitleKey = "links.title";
    // key1 to key9, in table order.
    static constexpr const char* kKeys[9] = {"links.heading", "links.video", "links.video.about", "links.news", "links.news.about",
                                            "links.community", "links.community.about", "links.privacy", "links.privacy.about"};
    OrvanEngine::Ref<OrvanEngine::UI::Button> Link1;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Link2;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Link3;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Link4;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8, Text9;
    int32_t MenuId() const override { return kId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    // The window's header: the upper-cased title, no sub-texts.
    void SetHeader();
    // News, community, privacy and video (LinkText2, 1, 5 and 3); the content stays open.
    void OpenLink1();
    void OpenLink2();
    void OpenLink3();
    void OpenLink4();
    // Closes the window unless the menus are busy.
    void Close();
    // Refreshes once and ends there, yielding nothing.
    OrvanEngine::Enumerator OnCloseRoutine() override;
    // The nine labels from their keys (the headings upper-cased) and the window's header.
    void OnRefresh() override;
};

class StubWindow : public CanvasMenuBase
{
public:
    static constexpr float kDimAlpha = 0.85f;

    int32_t Id = 0;
    bool Stacks = true;
    bool Hosts = false;
    OrvanEngine::Ref<MenuImageFader> Dim;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Panel;
    OrvanEngine::Ref<OrvanEngine::RectTransform> ContentRoot;
    OrvanEngine::Ref<OrvanEngine::RectTransform> StorageParent;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseButton;
    OrvanEngine::Ref<OrvanEngine::String> TitleKey;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Header;

    int32_t MenuId() const override { return Id; }
    bool StacksOnTop() const override { return Stacks; }
    OrvanEngine::Ref<MenuBase> CurrentContent() const override { return m_Content; }
    void OnAwake() override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;
    void OnClosePressed();

    // The frame of a window id in code, for a bundle without the window's prefab.
    static OrvanEngine::Ref<StubWindow> Build(int32_t id, bool stacks, bool hosts);
    // The placeholder of a content id in code, for a bundle without its prefab.
    static OrvanEngine::Ref<OrvanEngine::GameObject> BuildContent(int32_t id);

private:
    OrvanEngine::Ref<MenuBase> m_Content;
};
} // namespace Game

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
// (web addresses only, as every link of the game); closing it refreshes it, at the close's first step.
class LinksMenu : public StubContent
{
public:
    static constexpr int32_t kId = 60;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Link1;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Link2;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Link3;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Link4;
    int32_t MenuId() const override { return kId; }
    void OnAwake() override;
    // News, community, privacy and video (LinkText2, 1, 5 and 3); the content stays open.
    void OpenLink1();
    void OpenLink2();
    void OpenLink3();
    void OpenLink4();
    // Closes the window unless the menus are busy.
    void Close();
    // Refreshes once and ends there, yielding nothing.
    OrvanEngine::Enumerator OnCloseRoutine() override;
    // Shows its title key's text again.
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

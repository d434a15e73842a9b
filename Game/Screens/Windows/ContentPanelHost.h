#pragma once
// Contents shown in one window as a navigation stack: a push brings a content in
// over the previous one, a pop goes back, cross-fading between two containers so
// both are seen during the change. A back button shows while there is somewhere
// to go back to, one back handler per level above the first is registered with
// the input controller, and a tab bar shows for a top content with tabs.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ContentTabButton : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
};

class ContentPanelHost : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kFadeOutSeconds = 0.1125f;
    static constexpr float kFadeInSeconds = 0.15f;
    static constexpr int32_t kTabSoundGroup = 79;
    static constexpr const char* kSelectedTabSprite = "tab_selected";
    static constexpr const char* kTabSprite = "tab_normal";
    static constexpr const char* kCloneSuffix = "_B";

    OrvanEngine::Ref<OrvanEngine::Transform> ContainerA;
    OrvanEngine::Ref<OrvanEngine::GameObject> BackButton;
    OrvanEngine::Ref<OrvanEngine::GameObject> TabBar;
    std::vector<OrvanEngine::Ref<ContentTabButton>> TabButtons;

    void Awake();
    void Push(int32_t contentId, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters, bool immediately);
    void Pop(bool immediately);
    void Back();
    void Clear();
    void SetOwner(const OrvanEngine::Ref<CanvasMenuBase>& owner);
    void SelectTab(int32_t index);
    void OnTabClicked(int32_t index);
    void RefreshChrome();
    // What the owner's header shows now (its SetTitle tells the host): a content pushed over
    // another starts from an empty header, and the one beneath gets its own back on the pop.
    void NoteHeader(const std::string& title, const std::string& subtitle, const std::string& caption) { m_Header = {title, subtitle, caption}; }

    int32_t get_SelectedTab() const { return m_SelectedTab; }
    OrvanEngine::Ref<MenuBase> get_Top() const { return m_Stack.empty() ? nullptr : m_Stack.back(); }
    int32_t get_TopContentId() const { return m_Stack.empty() ? 0 : m_Stack.back()->MenuId(); }
    bool get_HasContent() const { return !m_Stack.empty(); }
    size_t get_Depth() const { return m_Stack.size(); }
    bool get_IsTransitioning() const { return bool(m_PushRoutine) || bool(m_PopRoutine); }
    const OrvanEngine::Ref<CanvasMenuBase>& get_Owner() const { return m_Owner; }
    const OrvanEngine::Ref<OrvanEngine::Transform>& get_ContainerB() const { return m_ContainerB; }
    const OrvanEngine::Ref<OrvanEngine::Transform>& get_CurrentContainer() const { return m_Current; }

private:
    OrvanEngine::Ref<MenuBase> LoadInto(int32_t contentId, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters,
                                        const OrvanEngine::Ref<OrvanEngine::Transform>& container);
    OrvanEngine::Ref<OrvanEngine::Transform> Other() const { return m_Current == ContainerA ? m_ContainerB : ContainerA; }
    static OrvanEngine::Ref<OrvanEngine::CanvasGroup> GroupOf(const OrvanEngine::Ref<OrvanEngine::Transform>& container);
    void PushImmediate(int32_t contentId, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters);
    void PopImmediate();
    OrvanEngine::Enumerator PushRoutine(int32_t contentId, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters);
    OrvanEngine::Enumerator PopRoutine();
    OrvanEngine::Enumerator CrossFade(OrvanEngine::Ref<OrvanEngine::CanvasGroup> outgoing, OrvanEngine::Ref<OrvanEngine::CanvasGroup> incoming);
    void StopPush();
    void StopPop();
    void SetTabSprite(int32_t index, const char* sprite);
    // The header shown before the top content came, back on the owner.
    void RestoreHeader();
    using Header = std::array<std::string, 3>;

    std::vector<OrvanEngine::Ref<MenuBase>> m_Stack;
    // Beside each content of the stack: the header shown before it came.
    std::vector<Header> m_Headers;
    Header m_Header;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_PushRoutine;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_PopRoutine;
    // Tell a stopped routine from the one that owns the handle now.
    int32_t m_PushGeneration = 0;
    int32_t m_PopGeneration = 0;
    OrvanEngine::Ref<OrvanEngine::Transform> m_ContainerB;
    OrvanEngine::Vector3 m_SavedPosition;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Current;
    int32_t m_SelectedTab = -1;
    OrvanEngine::Ref<CanvasMenuBase> m_Owner;
};
} // namespace Game

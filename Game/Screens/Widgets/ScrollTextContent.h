#pragma once
// Content 35: a help or information text in the anchored popup window (20), beside the
// control that asked for it; a tap outside closes it. The window may pull the popup in
// from the screen's edges, so once it is at rest the content has it bring the anchor (the
// popup's pointer) over that control, keeping the anchor's own height.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ScrollListMenu;

class ScrollTextContent : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 35;
    static constexpr int32_t kWindowId = 20;
    static constexpr const char* kLogPrefix = "Scroll text: ";

    OrvanEngine::Ref<OrvanEngine::Transform> Anchor;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TextLabel;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    // The parameters are the text (another type is the invalid-cast error, before anything
    // shows); none shows no text and moves nothing. Each opening restarts the scroll routine.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    // Run by the window at the end of its show: the routine may bring the anchor now.
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator OnCloseRoutine() override;
    void OnClosed() override { StopRoutine(); }
    void StopRoutine();
    // Opens window 20 with the text beside the anchor, unless the manager is busy.
    static bool OpenBeside(const OrvanEngine::Ref<OrvanEngine::Transform>& anchor, const std::string& text);

    const std::string& get_Text() const { return m_Text; }
    bool get_IsScrolling() const { return static_cast<bool>(m_Routine); }
    const OrvanEngine::Vector3& get_AnchorStart() const { return m_AnchorStart; }
    int32_t get_Scrolls() const { return m_Scrolls; }

private:
    OrvanEngine::Enumerator ScrollRoutine(OrvanEngine::WeakRef<ScrollTextContent> self, OrvanEngine::WeakRef<ScrollListMenu> window);
    std::string m_Text;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Routine;
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> m_RoutineHost;
    OrvanEngine::Vector3 m_AnchorStart{0, 0, 0};
    int32_t m_Scrolls = 0;
    bool m_WindowShown = false;
};
} // namespace Game

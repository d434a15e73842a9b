#pragma once
// A scene that shows menus without the game's start-up: the behaviour makes the
// few core, gameplay and menu-side services the screens read, the menu manager,
// parents a UI root under it and opens one menu. And the layout helpers of
// windows and lists: a rect kept inside its parent, the scroll position that
// centres an item.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"

namespace Game
{
class UiSandboxBootstrap : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPersistentRootName = "SandboxRoot";
    static constexpr const char* kLoaderName = "SandboxAssets";
    static constexpr float kUiCameraSize = 1104.0f;
    static constexpr const char* kReadyLog = "UiSandbox: services made, opening ";

    // 0: open nothing.
    int32_t MenuId = 0;
    int32_t Option = 0;
    // A prefab below Resources/ made at set-up and parented under the menu manager; empty: none.
    OrvanEngine::Ref<OrvanEngine::String> UiRootPrefab;
    // The sandbox player's level and currencies 0 to 3 (the screens read them).
    int32_t PlayerLevel = 1;
    float Currency0 = 0, Currency1 = 0, Currency2 = 0, Currency3 = 0;

    void Awake();
    void Start();
    void AttachUiRoot();
    // Engine message: a line at each change of the front window, its content or the
    // manager's business, and while busy the times the front frame's panel tween and
    // dim fade have reached (what the frame drawn next shows).
    void LateUpdate();
    const OrvanEngine::Ref<OrvanEngine::GameObject>& get_UiRoot() const { return m_UiRoot; }

    // The rect's anchored position clamped so the rect stays the margins inside the parent.
    static void ClampInsideParent(const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect, const OrvanEngine::Ref<OrvanEngine::RectTransform>& parent,
                                  float marginX, float marginY);
    // (vertical normalised position, 1) that brings the item at the offset to the
    // viewport's middle; 1 (the top) when the content is not taller than the viewport.
    static std::pair<float, float> CenteredScrollPosition(float itemOffset, float contentHeight, float viewportHeight);

private:
    OrvanEngine::Enumerator OpenRoutine();
    OrvanEngine::Ref<OrvanEngine::GameObject> m_UiRoot;
    std::string m_LastState;
};
} // namespace Game

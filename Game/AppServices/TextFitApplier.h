#pragma once
// Serves the menus' texts with right-to-left wrappers: every text under each
// window of the named root gets one, sharing one pair of steps (the line-order
// filter, then the markup guard). Windows are served again as menus change and
// a shown menu with its inactive texts too.
#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/RtlTextWrapper.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
enum class MenuId : int32_t;
}

namespace Game::App
{
class TextFitApplier : public OrvanEngine::MonoBehaviour
{
public:
    void Initialize(const std::string& rootName);
    void ApplyAll(const std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>>& objects, bool force);
    void Apply(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool force);
    void Unsubscribe();
    void OnDestroy() { Unsubscribe(); }

    const std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>>& get_Roots() const { return Roots; }
    const std::shared_ptr<const RtlTextProcessors>& get_Processors() const { return Processors; }

    void OnMenuChanging(MenuId, MenuId);
    void OnMenuChanged(OrvanEngine::ScriptObject*, OrvanEngine::ScriptObject*);
    void OnMenuShown(OrvanEngine::GameObject* menu);

    // Starts one on the app services' host for the named root and keeps it in their registry (once a run).
    static void StartFor(const std::string& rootName);

private:
    // The windows under the root now: the menu manager loads a window at its first use, so the
    // roots are gathered again as the menus change; a new count is logged.
    void GatherRoots();
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Text>> Texts;
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> Roots;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Root;
    std::string m_RootName;
    std::shared_ptr<const RtlTextProcessors> Processors;
    bool m_Subscribed = false;
};
} // namespace Game::App

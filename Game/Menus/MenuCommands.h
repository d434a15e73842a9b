#pragma once
// The console's menu words: "menu open W [C]", "menu close", "menu state" (one
// line, "Menus: top W content C busy B") and "menu check": every window opened
// through the manager (each host with every content the screens pass to it),
// waited for, checked for its front window, shown content, the reference fields
// of its classes and the log's warnings and errors, then one summary line.
#include <string>

#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
// Counts the warnings and errors logged while it listens.
class MenuCheckProbe : public OrvanEngine::MonoBehaviour
{
public:
    int32_t Problems = 0;
    std::string First;
    void OnEnable();
    void OnDisable();
    void HandleLog(OrvanEngine::Ref<OrvanEngine::String> message, OrvanEngine::Ref<OrvanEngine::String> stackTrace, OrvanEngine::LogType type);
};

struct MenuCommands
{
    static constexpr const char* kWord = "menu";
    static void RegisterAll();
    // The state line.
    static std::string StateLine();
    // The names of the game's reference fields of the object's components (its
    // children's included) that hold none.
    static std::vector<std::string> UnsetReferences(const OrvanEngine::Ref<OrvanEngine::GameObject>& root);
};
} // namespace Game

#pragma once
// The console's menu words: "menu open W [C]", "menu close", "menu state" (one
// line, "Menus: top W content C busy B"), "menu watch" (that line as "Menus: now top ..."
// now and at every change of the front window after) and "menu check": every window opened
// through the manager (each host with every content the screens pass to it),
// waited for, checked for its front window, shown content, the reference fields
// of its classes and the log's warnings and errors, then the HUD and its cells'
// prefabs for the same references, then one summary line.
#include <string>
#include <vector>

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
    // "Menus: loaded windows W..., contents C..." ("none" for either), in the order they were first used.
    static std::string LoadedLine();
    // What "menu watch" puts before the state line's "top W content C busy B".
    static constexpr const char* kWatchPrefix = "Menus: now ";
    // The names of the game's reference fields of the object's components (its
    // children's included) that hold none.
    static std::vector<std::string> UnsetReferences(const OrvanEngine::Ref<OrvanEngine::GameObject>& root);
    // The prefabs the HUD makes its cells from: ability buttons, buff cells, combat texts and gain
    // labels, flying icons and their layers, item buttons, upgrade cells.
    static constexpr const char* kHudCellPrefabs[] = {"Ui/HudAbilityButton", "Ui/HudBuffIcon", "Ui/CombatText", "Ui/FlyingIcon",
                                                      "Ui/HudIcons",         "Ui/ItemButton",  "Ui/UpgradeLevelCell"};
    // The references of the HUD's classes that may hold none: an echo pulse copies an image or a text,
    // the gem and key counters punch nothing, the progress panel's strip (its markers lay themselves
    // out) is not authored, and a side button that is never greyed has no group, icon or touch.
    static constexpr const char* kOptionalHudReferences[] = {
        "UiPulse.SourceImage",         "UiPulse.SourceText",    "CurrencyCounter.Pulse", "CurrencyCounter.FirstPunch",
        "CurrencyCounter.SecondPunch", "HudProgressPanel.StripBehaviour", "HudSideButton.Group", "HudSideButton.Icon",
        "HudSideButton.Touch"};
};
} // namespace Game

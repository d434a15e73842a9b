#pragma once
// The debug tools' GUI host, in a debug build only: it sits on the "DebugTools"
// object beside the log overlay and draws the web action test panel (when a web
// action endpoint is set) with the engine's immediate-mode GUI in its OnGUI. It
// takes a GUI depth below the overlay's, so the repaint draws the panel last,
// on top, and the panel's buttons see a press first.
#include <cstdint>

#include "ScriptApi/Debug.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class DebugGuiHost : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPanelLine = "Debug GUI: web action panel for ";
    static constexpr int32_t kPanelDepth = 0;

    // Set at start: a web action endpoint is configured, so the panel shows.
    bool webActionPanel = false;

    void Start();
    void OnGUI();
    void OnDestroy();

    static inline bool (*isDebugBuild)() = &OrvanEngine::Debug::get_isDebugBuild;

private:
    bool m_Subscribed = false;
};

void RegisterDebugGuiHostClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

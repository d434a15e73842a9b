#pragma once
// The drawing side's part of the UI library's script image, and its start: the
// registry, the layout rebuilder and the graphic factory behind the controls' seams.
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace OrvanEngine::UI
{
void RegisterGraphicsScriptClasses(ScriptImageBuilder& img);
void RegisterLayoutScriptClasses(ScriptImageBuilder& img);
// Installs the canvas update registry (subscribing it to the canvases' pre-render
// callback), the layout rebuilder and the graphic factory; once.
void InstallUIGraphics();
} // namespace OrvanEngine::UI

#pragma once
// The real-time GI module as the rest of the engine reaches it (GetIEnlighten();
// none while the module is absent). Main thread.
#include <cstdint>
#include <string>

class Renderer;

class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    // A renderer's animated emission colour (four floats, gamma space).
    virtual bool UpdateRendererEmissive(Renderer* renderer, const float colour[4]) = 0;
    virtual bool QueueRendererAlbedoUpdate(int32_t rendererInstanceID) = 0;
    // A scene's lighting data was merged into the scene mapping (scene handle).
    virtual void SceneLightingDataAdded(int32_t sceneHandle) = 0;
    // The scene mapping changed; missing data is read from the folder (empty: none).
    virtual void LightingDataChanged(const std::string& folder) = 0;
    virtual void QueueAllAlbedoUpdates() = 0;
};

// The module the lightmap settings tell of lighting data added and removed
// (set by the player's start-up with the engine's IEnlighten; none: nobody).
IEnlighten* GetLightmapSettingsGIListener();
void SetLightmapSettingsGIListener(IEnlighten* listener);

#pragma once
// Lens flares of lights: one record per flare, a brightness per camera and
// flare that fades towards 1 while the flare is on screen and not hidden by
// physics geometry and towards 0 otherwise, and camera-facing quads per flare
// element drawn after the camera's halos. The flare asset and the camera's
// flare layer are components this engine does not have: a provider resolves
// asset IDs, and a camera takes part once its brightness array is added.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/PPtr.h"

class Camera;
class Material;
class Texture;

struct FlareRecord
{
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);   // the light's colour times its intensity
    Vector3f position = Vector3f(0, 0, 0);        // the direction for directional flares
    InstanceID flare = 0;
    uint32_t layerBit = 0xFFFFFFFFu;
    uint32_t ignoredLayers = 0xFFFFFFFFu;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool used = true;
};

struct FlareElement
{
    int32_t imageIndex = 0;
    float position = 0.0f;   // along the axis from the flare through the screen centre
    float size = 10.0f;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    bool useLightColor = true;
    bool rotate = false;
    bool zoom = false;
    bool fade = true;
};

// What a flare asset gives the drawing: texture, layout (cells of the texture), fog switch, elements.
struct FlareAssetData
{
    Texture* texture = nullptr;
    int32_t textureLayout = 0;   // 0 one image; 1 one large and four small; 2 2x2; 3 3x3; 4 4x4
    bool useFog = false;
    std::vector<FlareElement> elements;
};
typedef bool (*FlareAssetResolver)(InstanceID flare, FlareAssetData& out);

class FlareManager
{
public:
    FlareManager() = default;
    FlareManager(const FlareManager&) = delete;
    FlareManager& operator=(const FlareManager&) = delete;
    ~FlareManager();
    int AddFlare();
    void UpdateFlare(int index, InstanceID flare, const Vector3f& position, bool directional, const ColorRGBAf& color, uint32_t layerBit,
                     uint32_t ignoredLayers, float brightness, float fadeSpeed);
    void RemoveFlare(int index);
    const std::vector<FlareRecord>& GetFlares() const { return m_Flares; }

    // A camera's brightness array (one value per record): added by whatever gives the camera flares.
    void AddCamera(const Camera& camera);
    void RemoveCamera(const Camera& camera);
    std::vector<float>* GetBrightness(const Camera& camera);

    // The current camera's brightness fades towards each flare's visibility.
    void UpdateVisibility(Camera& camera);
    // Visibility, then the quads of the visible flares.
    void RenderFlares(Camera& camera);

private:
    std::vector<FlareRecord> m_Flares;
    std::map<InstanceID, std::vector<float>> m_Brightness;
    PPtr<Material> m_Material;
};

// The flare assets' owner installs how an ID becomes its data; without one no ID resolves.
FlareAssetResolver SetFlareAssetResolver(FlareAssetResolver resolver);
bool FlareAssetResolves(InstanceID flare);

// Created on first use; destroyed at shut-down.
FlareManager& GetFlareManager();
FlareManager* GetFlareManagerIfExists();
void DestroyFlareManager();
// The flares of the camera when the manager exists and holds a brightness array for it.
void RenderCameraFlares(Camera& camera);
// Intensity in display space and back (the flare colour path).
float FlareLinearToDisplay(float v);
float FlareDisplayToLinear(float v);

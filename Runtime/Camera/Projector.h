#pragma once
// Projectors cast a material onto the renderers inside their frustum (blob
// shadows, decals). After a camera's render-node queue holds its visible
// renderers, each registered projector the camera sees adds one node that
// draws every receiver again with the projector material, the projector's
// texture-space matrices set as the built-in "orvan_Projector",
// "orvan_ProjectorDistance" and "orvan_ProjectorClip". The Projector
// component below registers its settings while it is enabled and active.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"

class RenderNodeQueue;

struct ProjectorSettings
{
    Matrix4x4f worldToLocal = Matrix4x4f::identity;   // the projector's transform without scale
    int32_t layer = 0;
    float nearClip = 0.1f;
    float farClip = 100.0f;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    bool orthographic = false;
    float orthographicSize = 10.0f;
    uint32_t ignoreLayers = 0;
    InstanceID material = 0;
};

struct ProjectorMatrices
{
    Matrix4x4f projection;   // into texture space, (0.5, 0.5) at the axis
    Matrix4x4f distance;     // first output: local z over far
    Matrix4x4f clip;         // first output: (z - near) / (far - near)
    Matrix4x4f frustum;      // the projector's clip space
};
ProjectorMatrices CalculateProjectorMatrices(const ProjectorSettings& projector);

// The render data of a projector node (the node's custom data, freed with the queue).
struct ProjectorRenderData
{
    ProjectorMatrices matrices;
    InstanceID material = 0;
    int32_t subShaderIndex = 0;
    int32_t passCount = 0;
    std::vector<uint32_t> receivers;
};

// The projectors every camera considers, in registration order.
void AddProjector(const ProjectorSettings* projector);
void RemoveProjector(const ProjectorSettings* projector);
const std::vector<const ProjectorSettings*>& GetProjectors();

// A node after the queue's renderer nodes when the material resolves, the
// camera's culling mask holds the projector's layer and a renderer node of
// the first preparedCount ones lies in the frustum outside the ignored layers.
bool AddProjectorNode(const ProjectorSettings& projector, uint32_t cullingMask, size_t preparedCount, RenderNodeQueue& queue);
// Every registered projector's node; the number added (the queue's extra count).
uint32_t AddProjectorNodes(uint32_t cullingMask, RenderNodeQueue& queue);

class Material;

// A projector in a scene: its transform (without scale) and game object layer
// feed the settings it keeps registered while enabled and active.
class Projector : public Behaviour
{
    ORVAN_DECLARE_OBJECT(Projector, Behaviour)
    ORVAN_DECLARE_SERIALIZE(Projector)
public:
    Projector(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void CleanupBeforeDestroy() override;

    const ProjectorSettings& GetSettings() const { return m_Settings; }
    // The placement and layer, from the game object.
    void UpdatePlacement();

protected:
    ~Projector() override;

private:
    ProjectorSettings m_Settings;
    PPtr<Material> m_Material;
};

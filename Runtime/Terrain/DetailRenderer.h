#pragma once
// Draws one terrain's detail objects for one camera: the patches around it within the detail
// distance, one mesh per patch and render mode fetched once while the patch stays near,
// culled by distance and frustum, each mode on its own material with the wind and camera
// values its shader reads.
#include <cstdint>
#include <map>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialize/PPtr.h"

class Camera;
class Material;
class Mesh;
class TerrainData;

struct DetailPatchRender
{
    PPtr<Mesh> mesh;   // owned; by reference, the engine's cleanup may destroy it first
    bool visible = false;
    bool empty = false;
    bool built = false;
    int32_t lastUsed = 0;
    int32_t x = 0, z = 0;
};

class DetailRenderer
{
public:
    static constexpr int kModeCount = 3;
    DetailRenderer(PPtr<TerrainData> data, const Vector3f& position);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    void Cleanup();
    void Render(Camera& camera, int layer, float distance, float density);
    // The same with the camera's place, frustum and vectors given (null camera: the scene's list).
    void Render(Camera* camera, const Vector3f& cameraPosition, const Matrix4x4f& worldToClip, const Vector3f& cameraUp,
                const Vector3f& cameraRight, int layer, float distance, float density);
    DetailPatchRender& GetPatchRender(int x, int z, int mode, float density);
    void SetLightmapIndices(uint32_t pair)
    {
        m_LightmapIndex[0] = static_cast<int16_t>(pair & 0xFFFFu);
        m_LightmapIndex[1] = static_cast<int16_t>(pair >> 16);
    }
    void SetLightmapST(int which, const Vector4f& st) { m_LightmapST[which & 1] = st; }

    const std::map<int, DetailPatchRender>& GetPatchRenders(int mode) const { return m_PatchRenders[mode]; }
    Material* GetMaterial(int mode) const { return m_Materials[mode]; }
    float GetWindTime() const { return m_WindTime; }
    int32_t GetRenderCount() const { return m_RenderCount; }

    static const char* const kShaderNames[kModeCount];

private:
    void RemoveRecord(std::map<int, DetailPatchRender>::iterator it, int mode);

    PPtr<Material> m_Materials[kModeCount];
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize = Vector3f(0, 0, 0);
    int16_t m_LightmapIndex[2] = {-1, -1};
    Vector4f m_LightmapST[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    std::map<int, DetailPatchRender> m_PatchRenders[kModeCount];
    Vector3f m_Position;
    int32_t m_RenderCount = 0;
    float m_WindTime = 0.0f;
};

#pragma once
// Shows one of several levels of detail of its object: a mesh swapped into the
// object's renderer, a child object of its own, or both. The level follows the
// object's size on screen, measured every updateInterval frames against a
// descending list of thresholds; beyond maxDistance the renderer is switched off.
#include <cstdint>

#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Renderer.h"

namespace Game
{
class LodSwitcher : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Mesh>>> levelMeshes;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::GameObject>>> levelObjects;
    // Entry i: the relative screen size below which level i + 1 begins.
    OrvanEngine::Ref<OrvanEngine::Array<float>> levelThresholds;
    float maxDistance = 0.0f; // 0 or less: never culled
    OrvanEngine::Ref<OrvanEngine::Camera> targetCamera;
    OrvanEngine::Ref<OrvanEngine::MeshFilter> meshFilter;
    OrvanEngine::Ref<OrvanEngine::SkinnedMeshRenderer> skinnedRenderer;
    OrvanEngine::Vector3 centerOffset{0, 0, 0};
    float pixelsPerUnit = 0.0f;
    float objectSize = 0.0f;
    int32_t forcedLevel = -1;
    int32_t currentLevel = 0;
    int32_t frameOffset = 0;
    int32_t updateInterval = 10;

    void Start();
    void Update();
    void RefreshMeasures();
    void SetCamera(const OrvanEngine::Ref<OrvanEngine::Camera>& camera);
    void ForceLevel(int32_t level);
    void ReleaseForcedLevel() { forcedLevel = -1; }
    int32_t GetCurrentLevel() const { return currentLevel; }
    int32_t GetMaxLevel() const;
    OrvanEngine::Ref<OrvanEngine::Mesh> GetLevelMesh(int32_t level) const;
    void SetLevelMesh(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, int32_t level);
    void SetThreshold(int32_t level, float size);
    float GetRelativeScreenSize() const;
    void Evaluate();
    void FindMeshComponents();
    void ApplyLevel(int32_t level);
    OrvanEngine::Vector3 GetCameraPositionForLevel(int32_t level);

private:
    OrvanEngine::Ref<OrvanEngine::Camera> MeasuringCamera() const;
};
} // namespace Game

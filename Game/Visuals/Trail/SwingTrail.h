#pragma once
// A ribbon behind two moving points (a blade's base and tip): recent samples of
// the two points, a spline through their midpoints, three vertices a row written
// into a mesh on a child object of its own, rebuilt every sample step.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Generic/ObjectPool.h"
#include "Game/Visuals/Trail/TrailCurve.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class SwingTrail : public OrvanEngine::MonoBehaviour
{
public:
    struct BladeSnapshot
    {
        OrvanEngine::Vector3 basePoint{0, 0, 0};
        OrvanEngine::Vector3 tipPoint{0, 0, 0};
        BladeSnapshot() = default;
        BladeSnapshot(OrvanEngine::Vector3 b, OrvanEngine::Vector3 t) : basePoint(b), tipPoint(t) {}
        OrvanEngine::Vector3 Midpoint() const { return (basePoint + tipPoint) * 0.5f; }
    };
    using Snapshot = std::shared_ptr<BladeSnapshot>;

    OrvanEngine::Ref<OrvanEngine::Transform> baseMarker;
    OrvanEngine::Ref<OrvanEngine::Transform> tipMarker;
    OrvanEngine::Ref<OrvanEngine::Transform> ribbonParent;
    int32_t snapshotCount = 14;
    int32_t rowCount = 60;
    float sampleRate = 60.0f;
    OrvanEngine::Color ribbonColor{1, 1, 1, 1};
    OrvanEngine::Ref<OrvanEngine::Material> ribbonMaterial;
    float ribbonWidth = 0.0f;
    std::vector<Snapshot> snapshots;
    std::unique_ptr<TrailCurve> curve = std::make_unique<TrailCurve>();
    float fadeLevel = 1.0f;
    bool fading = false;
    float fadeTime = 1.0f;
    float sampleElapsed = 0.0f;
    float fadeElapsed = 0.0f;
    OrvanEngine::Ref<OrvanEngine::GameObject> ribbonObject;
    std::unique_ptr<RibbonMeshBuffer> meshBuffer;
    BufferSlice bufferSlice;
    bool initialized = false;
    std::unique_ptr<ObjectPool<Snapshot>> snapshotPool;

    static constexpr const char* kRibbonPrefix = "Trail of ";

    void Prepare();
    void ShowTrail();
    void HideTrail();
    void FadeOut(float seconds);
    void Start() { Prepare(); }
    void Update();
    void LateUpdate();
    void OnDrawGizmos();
    float SampleInterval() const { return 1.0f / sampleRate; }
    OrvanEngine::Vector3 HeadMidpoint() const;
    float RibbonWidth() const { return ribbonWidth; }
    // Whether the ribbon object is there and not destroyed.
    bool HasRibbon() const;

private:
    void CreateRibbonObject();
    void WriteIndices();
    void SeedSnapshots();
    void BuildCurve();
    void TrackHead();
    void PushSnapshot();
    void RebuildCurve();
    void StepFade(float deltaTime);
    void WriteVertices();
};

// Drives trails from on-screen buttons: group A and group B shown, hidden and faded in turn.
class TrailTestPanel : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> animation; // restarted by the show buttons (a TrailSpinner)
    OrvanEngine::Ref<SwingTrail> groupA1, groupA2, groupA3;
    OrvanEngine::Ref<SwingTrail> groupB;

    void Start();
    void OnGUI();

private:
    void ForA(void (SwingTrail::*step)());
    void Restart();
};

// Turns its object about its local z axis at a fixed speed: the sample's "swing".
class TrailSpinner : public OrvanEngine::MonoBehaviour
{
public:
    float degreesPerSecond = 90.0f;
    float angle = 0.0f;
    void Update();
    void Play() { angle = 0.0f; }
};
} // namespace Game

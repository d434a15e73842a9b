#pragma once
// The height field of a terrain data asset: a square grid of 16-bit samples cut
// into a quadtree of 17 x 17-sample patches, with each patch's largest drawing
// error and its height range kept so renderers pick levels by lookup alone.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/PhysicsHeightField.h"

class TerrainData;

class Heightmap
{
public:
    static constexpr int kPatchSamples = 17;
    static constexpr int kPatchVertexCount = kPatchSamples * kPatchSamples;
    static constexpr float kRawFullHeight = 32766.0f;

    explicit Heightmap(TerrainData* owner) : m_Owner(owner) {}
    ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetLevels() const { return m_Levels; }
    const Vector3f& GetScale() const { return m_Scale; }
    float GetThickness() const { return m_Thickness; }
    const dynamic_array<int16_t>& GetRawHeights() const { return m_Heights; }
    const dynamic_array<float>& GetPrecomputedErrors() const { return m_PrecomputedError; }
    const dynamic_array<float>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }

    // Builders and tests: a grid of 16 x 2^levels + 1 samples on a side, patches recomputed.
    void SetResolution(int32_t levels, const Vector3f& scale);
    void SetRawHeights(const int16_t* samples, size_t count);
    void SetThickness(float thickness) { m_Thickness = thickness; }

    float SampleHeight(int x, int y) const;
    Vector3f WorldSize() const;
    float InterpolateHeight(float u, float v) const;
    Vector3f SobelNormal(int x, int y) const;
    Vector3f InterpolateNormal(float u, float v) const;

    static int TotalPatchCount(int levels);
    int PatchIndex(int px, int py, int level) const;
    float PatchError(int px, int py, int level) const;
    AABB PatchBounds(int px, int py, int level) const;
    AABB TotalBounds() const { return PatchBounds(0, 0, m_Levels); }

    void CopyPatchHeights(int px, int py, int level, float* out) const;
    // 289 vertices, i (x) outer and j (z) inner; each output is a pointer and a byte stride.
    void WritePatchVertices(Vector3f* positions, size_t positionStride, Vector3f* normals, size_t normalStride, float* uvs,
                            size_t uvStride, int px, int py, int level) const;
    void WritePatchPositions(Vector3f* positions, size_t stride, int px, int py, int level) const;
    void CopyNormalizedHeights(int x0, int y0, int w, int h, float* out) const;

    // Repairs what a stored map cannot be drawn or sampled with; true when stored heights
    // or the scale had to be replaced (the caller names the asset in its error).
    bool CheckConsistency();
    void RecomputePatches(int x0, int y0, int w, int h);
    void AfterLoad();
    void* GetPhysicsHeightField();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Heightmap"; }
    static constexpr bool kMightContainPPtr = false;

private:
    float MeasurePatchError(int px, int py, int level) const;
    void MeasurePatchMinMax(int px, int py, int level);
    int RawClamped(int x, int y) const;
    float WorldHeightOfRaw(int raw) const { return static_cast<float>(raw) * m_Scale.y / kRawFullHeight; }
    void ReleasePhysics();
    void BuildPhysics();

    TerrainData* m_Owner;
    dynamic_array<int16_t> m_Heights = dynamic_array<int16_t>(kMemTerrain);
    dynamic_array<float> m_PrecomputedError = dynamic_array<float>(kMemTerrain);
    dynamic_array<float> m_MinMaxPatchHeights = dynamic_array<float>(kMemTerrain);
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Levels = 0;
    float m_Thickness = 1.0f;
    Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    void* m_PhysicsHeightField = nullptr;
};

#pragma once
// Camera-facing billboards: the horizontal basis that faces the camera and the
// "BILLBOARD_FACE_CAMERA_POS" keyword, set at every camera's matrix set-up and, for a
// light's view, inside a scope that puts the camera's values back.
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"

struct BuiltinShaderValues;

// Tangent, normal and (camera position, angle about y) from the view matrix's z row.
void SetupBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinShaderValues& values, bool faceCameraPosition, const Matrix4x4f& view,
                                const Vector3f& cameraPosition);

class BillboardCameraParamsScope
{
public:
    BillboardCameraParamsScope(ShaderKeywordSet& keywords, BuiltinShaderValues& values);
    ~BillboardCameraParamsScope();
    BillboardCameraParamsScope(const BillboardCameraParamsScope&) = delete;
    BillboardCameraParamsScope& operator=(const BillboardCameraParamsScope&) = delete;
    void Set(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition);

private:
    ShaderKeywordSet& m_Keywords;
    BuiltinShaderValues& m_Values;
    bool m_Keyword;
    Vector4f m_Saved[3];
    bool m_Changed = false;
};

// ---- Drawing billboards of tree assets (the terrain's tree billboards install these on their nodes).
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"

class RenderNodeQueue;
class ShaderPropertySheet;
struct ChannelAssignments;
struct RenderNodeBatch;

// A billboard asset's shape: an outline (even index count) and its images for the viewing angles.
class BillboardData : public ThreadSharedObject
{
public:
    BillboardData() : ThreadSharedObject(kMemRenderer) {}
    float width = 1.0f, height = 1.0f, bottom = 0.0f;
    std::vector<Vector4f> imageTexCoords;
    std::vector<Vector2f> vertices;
    std::vector<uint16_t> indices;
};

// What a billboard node carries; holds a reference to the data.
struct BillboardNodeRecord
{
    BillboardData* data = nullptr;
    float width = 0.0f, height = 0.0f, rotation = 0.0f, fourth = 0.0f;
    int32_t reserved = 0;
};

struct BillboardInstance
{
    const BillboardData* data;
    Vector3f position;
    float width, height, rotation, fourth;
};

// Position, texture coordinate 0 (outline x, y, width, height), 1 (rotation, fourth).
struct BillboardVertex
{
    Vector3f position;
    float outline[4];
    float extra[2];
};
static_assert(sizeof(BillboardVertex) == 36, "the billboard vertex is 36 bytes");

// "orvan_BillboardInfo", "orvan_BillboardSize" and "orvan_BillboardImageTexCoords".
void SetBillboardProperties(ShaderPropertySheet& sheet, const BillboardData& data);
// Instances [first, end) of a run: one vertex per outline vertex each, indices offset by
// the instance's place in the run (k × vertex count, k counted from the run's start).
void FillBillboardGeometry(const BillboardInstance* run, uint32_t first, uint32_t end, BillboardVertex* vertices, uint16_t* indices);
// At most 65535 instances of one shape a run, and no more than its 16-bit indices reach.
uint32_t BillboardRunLimit(uint32_t vertexCount);
// A run of t instances is filled by max(1, t / 512) jobs of equal shares, the last taking the rest.
std::vector<uint32_t> SplitBillboardRun(uint32_t count);

// The node callbacks: one node, a batch of nodes, and the release of the record.
void InstallBillboardNode(RenderNodeQueue& queue, size_t nodeIndex, BillboardData& data, float width, float height, float rotation);
void DrawBillboardNode(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int subMesh);
void DrawBillboardBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssignments& channels);
void ReleaseBillboardNode(RenderNodeQueue& queue, size_t nodeIndex);

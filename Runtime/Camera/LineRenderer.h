#pragma once
// Draws a polyline as a flat ribbon facing the camera: each point becomes two
// vertices offset sideways in the view plane, widths and colours blend from the
// first point to the last, and the ribbon is one triangle strip. The strips of
// all visible lines are built per camera, after culling, in geometry jobs into
// one chunk of the dynamic vertex buffer; a line reuses its strip for later
// renders of the frame with the same camera matrices and culling mask.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/GfxDevice/DynamicVBO.h"

class Camera;

extern const char* const kLineSetVertexCountNegativeMessage;
extern const char* const kLineSetPositionOutOfBoundsMessage;

struct LineParameters
{
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    ColorRGBA32 startColor = ColorRGBA32(0, 0, 0, 0);
    ColorRGBA32 endColor = ColorRGBA32(0, 0, 0, 0);

    static const char* GetTypeString() { return "LineParameters"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The points, shared with the strip jobs that read them.
class LinePoints : public ThreadSharedObject
{
public:
    explicit LinePoints(MemoryLabel label) : ThreadSharedObject(label) {}
    std::vector<Vector3f> points;
};

// One strip vertex: world position, colour, uv.
struct LineVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(LineVertex) == 24, "a line vertex is 24 bytes");

// The strip of n >= 2 points (in world space) for the world-to-camera matrix V and its inverse C.
void BuildLineStrip(const Vector3f* points, int count, const Matrix4x4f& worldToCamera, const Matrix4x4f& cameraToWorld, float startWidth,
                    float endWidth, ColorRGBA32 startColor, ColorRGBA32 endColor, LineVertex* out);

class LineRenderer : public Renderer
{
    ORVAN_DECLARE_OBJECT(LineRenderer, Renderer)
    ORVAN_DECLARE_SERIALIZE(LineRenderer)
public:
    LineRenderer(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void UpdateTransformInfo() override;
    void RefreshSceneMembership() override;
    int AddAsRenderNode(RenderNodeQueue& queue, float lodFade) override;

    void SetVertexCount(int count);
    void SetPosition(int index, const Vector3f& point);
    void SetWidth(float start, float end);
    void SetColors(const ColorRGBA32& start, const ColorRGBA32& end);
    void SetUseWorldSpace(bool on);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    const LineParameters& GetParameters() const { return m_Parameters; }
    const std::vector<Vector3f>& GetPoints() const { return m_Positions->points; }
    LinePoints* GetSharedPoints() const { return m_Positions; }
    int GetVertexCount() const { return static_cast<int>(m_Positions->points.size()); }

    // The strip's place this frame (what the node draws).
    const DynamicVBOChunkHandle& GetStripChunk() const { return m_Chunk; }
    uint32_t GetStripFirstVertexByte() const { return m_FirstVertexByte; }

    // Builds the strips of the visible lines for a camera (the per-type camera update).
    static void PrepareGeometry(BaseRenderer* const* renderers, int count, Camera* camera, const Matrix4x4f& worldToCamera);
    // The same with the camera's values given directly.
    static void PrepareGeometryFor(BaseRenderer* const* renderers, int count, const Matrix4x4f& worldToCamera, const Matrix4x4f& worldToClip,
                                   uint32_t cullingMask);

protected:
    ~LineRenderer() override;

private:
    void UnsharePoints();
    bool StripIsCurrent(const Matrix4x4f& worldToCamera, const Matrix4x4f& worldToClip, uint32_t cullingMask) const;

    bool m_UseWorldSpace = false;
    LineParameters m_Parameters;
    LinePoints* m_Positions = nullptr;
    DynamicVBOChunkHandle m_Chunk;
    uint32_t m_ChunkFrame = 0;   // the dynamic geometry frame the strip was written in
    uint32_t m_FirstVertexByte = 0;
    uint32_t m_StripVertexCount = 0;   // the vertices the strip was written with
    bool m_StripStale = true;          // points, widths, colours or space changed since
    Matrix4x4f m_CachedObjectToWorld;
    Matrix4x4f m_CachedWorldToCamera;
    Matrix4x4f m_CachedWorldToClip;
    uint32_t m_CachedCullingMask = 0;
};

void InstallLineRendererModule();
void UninstallLineRendererModule();

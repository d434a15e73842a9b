#pragma once
// Draws one sprite on its game object, tinted and optionally mirrored. The
// sprite's vertices are written every frame straight into the device's dynamic
// vertex buffer: one sprite per draw, or many sprites in world space per draw
// through parallel geometry jobs. A node holds a reference to the sprite's
// shared mesh record, so the sprite may change while the draw jobs read it.
#include <cstdint>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Sprites/Sprite.h"
#include "Runtime/Core/Math/Color.h"

struct ChannelAssignments;

extern const char* const kSpriteRendererMaterialsWarning;

// What a sprite node carries.
struct SpriteNodeData
{
    SharedSpriteRenderData* renderData = nullptr;   // one reference held
    bool flipX = false, flipY = false;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
};

// Vertex layouts by the pass's needs: index = 2 * tangents + normals.
struct SpriteVertexFormat
{
    uint32_t mask;
    uint32_t stride;
};
const SpriteVertexFormat& GetSpriteVertexFormat(uint32_t channelMask);

// Writes the vertices (position by the matrix; normal, colour, uv0, tangent as the mask asks)
// and the indices with the base vertex added; the two pointers move past what was written.
void WriteSpriteVertices(uint8_t*& vertexOut, uint16_t*& indexOut, uint32_t mask, const Matrix4x4f& matrix, const SpriteVertex* vertices,
                         uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, ColorRGBA32 color, uint32_t baseVertex);
// The node's colour as it reaches the vertex: to linear in linear colour space (alpha kept).
ColorRGBAf SpriteColorForDraw(const ColorRGBAf& color, int colorSpace);

// The limits of one batched draw.
enum
{
    kSpritesPerJob = 64,
    kSpriteJobsPerDraw = 128,
    kSpriteVerticesPerDraw = 32768,
};
// How a batch of sprites splits into draws and jobs: sprites per job, in order, with -1 closing a draw.
void PlanSpriteBatch(const uint32_t* vertexCounts, size_t count, std::vector<int>& plan);

class SpriteRenderer : public Renderer
{
    ORVAN_DECLARE_OBJECT(SpriteRenderer, Renderer)
    ORVAN_DECLARE_SERIALIZE(SpriteRenderer)
public:
    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    void ResetToContextDefaults() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    int AddAsRenderNode(RenderNodeQueue& queue, float lodFade) override;

    void SetSprite(InstanceID sprite);
    InstanceID GetSpriteID() const { return m_Sprite.GetInstanceID(); }
    Sprite* GetCachedSprite() const { return m_CachedSprite; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& c) { m_Color = c; }
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    void SetFlipX(bool on);
    void SetFlipY(bool on);

    void RefreshSpriteLink();
    void UpdateSpriteProperties();
    // The sprite's shared mesh with one more reference; null without a sprite or a mesh.
    SharedSpriteRenderData* AcquireRenderData() const;

    // Fills a node's sprite record and callbacks (the fillers and AddAsRenderNode).
    void AttachNodeData(RenderNodeQueue& queue, int index) const;

    static void DrawSprite(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int subMesh);
    static void DrawSpriteBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssignments& channels);

protected:
    ~SpriteRenderer() override;

private:
    static void DetachSprite(void* owner);

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    bool m_FlipX = false;
    bool m_FlipY = false;
    Sprite* m_CachedSprite = nullptr;
    Sprite::UserNode m_SpriteNode;
};

// Installs the sprite queries the script bindings use.
void InstallSpriteModule();
void UninstallSpriteModule();

/*
 * Turns visible sprite renderers into render nodes and draws those nodes singly or in batches. A
 * node takes a snapshot of the renderer's flips and colour plus a reference to the sprite's mesh
 * record, so drawing does not go back to the renderer; the node's cleanup callback returns both.
 * Single draws write vertices in local space, while batches are split by PlanSpriteBatch and
 * written in world space by geometry jobs, both through WriteSpriteVertices. The renderer follows
 * its sprite through a cached pointer and a node in the sprite's user ring, which clears that
 * pointer when the sprite goes. InitializeClass must run first, as it registers the callbacks and
 * property names.
 */
#include "Runtime/Camera/Sprites/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererAnimationBindings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/SRGB.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Sprites/SpriteModule.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

const char* const kSpriteRendererMaterialsWarning =
    "%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the SpriteRenderer's material list.";

namespace
{
// Property ids, which stay -1 until InitializeClass has looked them up.
int32_t s_MainTex = -1, s_AlphaTex = -1;

// Channel mask and stride, indexed by 2 * tangents + normals. The base of 24 bytes is position 12,
// colour 4 and UV 8; a normal adds 12 and a tangent 16, so both together make 52.
const SpriteVertexFormat kSpriteFormats[4] = {{13, 24}, {15, 36}, {141, 40}, {143, 52}};

// The offsets here must follow the order in which WriteSpriteVertices writes: position, normal,
// colour, UV, tangent. A change to one needs the same change in the other and in the strides
// above.
ChannelLayout LayoutOf(const SpriteVertexFormat& f)
{
    ChannelLayout l;
    uint8_t offset = 0;
    l.channels[kShaderChannelVertex] = {0, offset, kChannelFormatFloat, 3};
    offset += 12;
    if (f.mask & (1u << kShaderChannelNormal))
    {
        l.channels[kShaderChannelNormal] = {0, offset, kChannelFormatFloat, 3};
        offset += 12;
    }
    l.channels[kShaderChannelColor] = {0, offset, kChannelFormatColor, 4};
    offset += 4;
    l.channels[kShaderChannelTexCoord0] = {0, offset, kChannelFormatFloat, 2};
    offset += 8;
    if (f.mask & (1u << kShaderChannelTangent))
        l.channels[kShaderChannelTangent] = {0, offset, kChannelFormatFloat, 4};
    return l;
}

uint8_t PackChannel(float c)
{
    // Clamping keeps the cast within a byte, and the added half rounds to nearest: 0.5 becomes
    // 128.
    c = std::min(std::max(c, 0.0f), 1.0f);
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

ColorRGBA32 PackColor(const ColorRGBAf& c) { return ColorRGBA32(PackChannel(c.r), PackChannel(c.g), PackChannel(c.b), PackChannel(c.a)); }

float GammaToLinear(float c)
{
    return SRGBToLinear(c);
}

// The counterpart of AttachNodeData. It drops the mesh reference that AcquireRenderData took,
// deletes the snapshot and clears the pointer, so a second call finds nothing left to release.
void ReleaseSpriteNodeData(RenderNodeQueue& queue, size_t index)
{
    RenderNode& node = queue.GetNode(index);
    if (SpriteNodeData* data = static_cast<SpriteNodeData*>(node.customData))
    {
        if (data->renderData)
            data->renderData->Release(kMemSprites);
        ORVAN_DELETE(data, kMemTempJobAlloc);
    }
    node.customData = nullptr;
    ReleaseRenderNodeProperties(queue, index);
}

// The fillers of the visible sprite renderers: every material slot goes into the node.
int AddSpriteNode(RenderNodeQueue& queue, SpriteRenderer& renderer, float lodFade)
{
    if (!renderer.GetCachedSprite())
        return -1;
    // The base version is named explicitly because SpriteRenderer's own AddAsRenderNode calls this
    // function, and a virtual call would come straight back here.
    const int index = renderer.Renderer::AddAsRenderNode(queue, lodFade);
    renderer.AttachNodeData(queue, index);
    return index;
}

int AddSpriteNodeOnMainThread(RenderNodeQueue& queue, BaseRenderer& renderer, const SceneNode&, float lodFade)
{
    SpriteRenderer& sprite = static_cast<SpriteRenderer&>(static_cast<Renderer&>(renderer));
    if (sprite.NeedsTransformUpdate())
    {
        // The box itself is not used; it is requested so that the transform data is current before
        // the node is made.
        AABB bounds;
        sprite.GetWorldBounds(bounds);
    }
    return AddSpriteNode(queue, sprite, lodFade);
}

// Sprites whose UVs or bounds must be brought up to date go to the main-thread pass.
void AddSpriteNodeInJob(RenderNodeContext& context)
{
    SpriteRenderer& renderer = static_cast<SpriteRenderer&>(*static_cast<Renderer*>(context.Current().renderer));
    Sprite* sprite = renderer.GetCachedSprite();
    if (!sprite)
        return;
    // Both kinds of refresh would change state shared with other threads, so the job only tests
    // for them and leaves the node to the main thread.
    if (sprite->GetRenderData().uvsDirty || renderer.NeedsTransformUpdate())
    {
        DeferNodeToMainThread(context);
        return;
    }
    AddSpriteNode(*context.queue, renderer, context.lodFade);
}

// One geometry job of a batched draw: up to 64 sprites written in world space.
struct SpriteBatchJob
{
    struct Entry
    {
        // Borrowed without a reference of its own: the node's snapshot holds one, and
        // DrawSpriteBatch waits for the jobs before it returns.
        const SharedSpriteRenderData* data;
        ColorRGBAf color;
        Matrix4x4f matrix;
    };
    Entry entries[kSpritesPerJob];
    uint32_t count = 0;
    uint32_t mask = 0;
    // The number of vertices that earlier jobs of the same draw write, which is what this job's
    // indices have to be shifted by.
    uint32_t baseVertex = 0;
    uint32_t vertexCount = 0, indexCount = 0;
    int colorSpace = 0;
    GeometryJobOutput output;
};

// Runs as a geometry job and writes its sprites one after another into the output range it was
// given. WriteSpriteVertices moves both pointers along, while the vertex base is advanced here:
// with a base of 100 and sprites of 4 and 6 vertices, the second one's indices start at 104.
// Without output memory nothing is written.
void FillBatchGeometryJob(void* jobData, GeometryJobOutput* output)
{
    SpriteBatchJob& job = *static_cast<SpriteBatchJob*>(jobData);
    uint8_t* vp = static_cast<uint8_t*>(output->vertexPointer);
    uint16_t* ip = static_cast<uint16_t*>(output->indexPointer);
    if (!vp || !ip)
        return;
    uint32_t base = job.baseVertex;
    for (uint32_t i = 0; i < job.count; ++i)
    {
        const SpriteBatchJob::Entry& e = job.entries[i];
        const uint32_t v = static_cast<uint32_t>(e.data->vertices.size());
        WriteSpriteVertices(vp, ip, job.mask, e.matrix, e.data->vertices.data(), v, e.data->indices.data(), static_cast<uint32_t>(e.data->indices.size()),
                            PackColor(SpriteColorForDraw(e.color, job.colorSpace)), base);
        base += v;
    }
}

// The sprite module the script bindings read.
class EngineSpriteModule final : public ISpriteModule
{
public:
    bool GetSpriteGeometry(Object& object, SpriteGeometry& out) override
    {
        Sprite* sprite = dynamic_cast<Sprite*>(&object);
        // For an object that is not a sprite, the output is left untouched and the caller learns
        // it from the result.
        if (!sprite)
            return false;
        const SpriteRenderData& rd = sprite->GetRenderData();
        const SpriteRect& r = sprite->GetRect();
        out.rect = {r.x, r.y, r.width, r.height};
        out.textureRect = {rd.textureRect.x, rd.textureRect.y, rd.textureRect.width, rd.textureRect.height};
        out.textureRectOffset = rd.textureRectOffset;
        out.border = sprite->GetBorder();
        out.pixelsPerUnit = sprite->GetPixelsToUnits();
        // True for an unpacked sprite as well, since only packing bits of exactly 1 count as
        // tight.
        out.rectanglePacked = !rd.IsTightlyPacked();
        out.texture = static_cast<Texture2D*>(rd.texture);
        out.alphaTexture = static_cast<Texture2D*>(rd.alphaTexture);
        out.hasUVs = true;
        out.outerUV = sprite->GetOuterUV();
        out.innerUV = sprite->GetInnerUV();
        out.padding = sprite->GetPadding();
        return true;
    }
    void SetRendererSprite(Object& renderer, Object* sprite) override
    {
        if (SpriteRenderer* r = dynamic_cast<SpriteRenderer*>(&renderer))
            r->SetSprite(sprite && dynamic_cast<Sprite*>(sprite) ? sprite->GetInstanceID() : 0);
    }
    ColorRGBAf GetRendererColor(Object& renderer) override
    {
        SpriteRenderer* r = dynamic_cast<SpriteRenderer*>(&renderer);
        // White stands in for an object that is not a sprite renderer.
        return r ? r->GetColor() : ColorRGBAf(1, 1, 1, 1);
    }
    void SetRendererColor(Object& renderer, const ColorRGBAf& color) override
    {
        if (SpriteRenderer* r = dynamic_cast<SpriteRenderer*>(&renderer))
            r->SetColor(color);
    }
};
EngineSpriteModule s_SpriteModule;
} // namespace

void InstallSpriteModule() { SetSpriteModule(&s_SpriteModule); }
void UninstallSpriteModule()
{
    // Clears the registration only while it is still this module, so one installed in its place
    // since then stays.
    if (GetSpriteModule() == &s_SpriteModule)
        SetSpriteModule(nullptr);
}

const SpriteVertexFormat& GetSpriteVertexFormat(uint32_t channelMask)
{
    const int normals = (channelMask & (1u << kShaderChannelNormal)) ? 1 : 0;
    const int tangents = (channelMask & (1u << kShaderChannelTangent)) ? 1 : 0;
    return kSpriteFormats[2 * tangents + normals];
}

// Colours are converted only for linear rendering, and alpha is passed through because it is not
// gamma encoded.
ColorRGBAf SpriteColorForDraw(const ColorRGBAf& color, int colorSpace)
{
    if (colorSpace != kLinearColorSpace)
        return color;
    return ColorRGBAf(GammaToLinear(color.r), GammaToLinear(color.g), GammaToLinear(color.b), color.a);
}

// Writes one sprite's vertices in the layout of LayoutOf and its indices, and leaves both pointers
// just past what was written so that calls can be chained. The buffers must have room for all of
// it. The normal and tangent come from the matrix axes and are the same for each vertex, as the
// sprite is flat; they are not normalised, so a scaled matrix yields scaled ones.
void WriteSpriteVertices(uint8_t*& vertexOut, uint16_t*& indexOut, uint32_t mask, const Matrix4x4f& matrix, const SpriteVertex* vertices,
                         uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, ColorRGBA32 color, uint32_t baseVertex)
{
    const bool normals = (mask & (1u << kShaderChannelNormal)) != 0;
    const bool tangents = (mask & (1u << kShaderChannelTangent)) != 0;
    const Vector3f normal = -matrix.GetAxisZ();
    const Vector3f axisX = matrix.GetAxisX();
    const float tangent[4] = {axisX.x, axisX.y, axisX.z, -1.0f};
    uint8_t* out = vertexOut;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f p = matrix.MultiplyPoint3(vertices[i].pos);
        std::memcpy(out, &p, 12);
        out += 12;
        if (normals)
        {
            std::memcpy(out, &normal, 12);
            out += 12;
        }
        std::memcpy(out, &color, 4);
        out += 4;
        std::memcpy(out, &vertices[i].uv, 8);
        out += 8;
        if (tangents)
        {
            std::memcpy(out, tangent, 16);
            out += 16;
        }
    }
    vertexOut = out;
    // Without a base the indices can be copied as they are. Otherwise each is shifted, for example
    // 5 with base 100 to 105; the sum has to fit 16 bits, which PlanSpriteBatch ensures by
    // limiting the vertices of a draw.
    if (baseVertex == 0)
        std::memcpy(indexOut, indices, indexCount * sizeof(uint16_t));
    else
        for (uint32_t i = 0; i < indexCount; ++i)
            indexOut[i] = static_cast<uint16_t>(indices[i] + baseVertex);
    indexOut += indexCount;
}

// Splits a batch into jobs and draws. A positive entry is the number of sprites in the next job,
// and -1 closes the draw made of the jobs before it. With neither limit of a draw reached, the
// counts 4, 0, 6 give 2, -1. Skipped sprites do not appear in the plan, so its reader has to skip
// by the same test.
void PlanSpriteBatch(const uint32_t* vertexCounts, size_t count, std::vector<int>& plan)
{
    plan.clear();
    size_t i = 0;
    while (i < count)
    {
        // Each draw starts again from zero vertices. A sprite that closed the previous draw
        // therefore always fits here, and the outer loop moves forward on every round.
        uint32_t total = 0;
        int jobsOpened = 0, inJob = 0;
        bool any = false;
        while (i < count)
        {
            const uint32_t v = vertexCounts[i];
            // Nodes that draw nothing, and a sprite too big for 16-bit indices, are left out.
            if (v == 0 || v >= kSpriteVerticesPerDraw)
            {
                ++i;
                continue;
            }
            // The sprite that would reach the vertex limit starts the next draw.
            if (total + v >= kSpriteVerticesPerDraw)
                break;
            // A job is counted when its first sprite goes in, so an empty job is never planned.
            if (inJob == 0)
                ++jobsOpened;
            ++inJob;
            total += v;
            any = true;
            ++i;
            if (inJob == kSpritesPerJob)
            {
                plan.push_back(inJob);
                inJob = 0;
            }
            if (jobsOpened == kSpriteJobsPerDraw)
                break;
        }
        if (inJob > 0)
            plan.push_back(inJob);
        // If only skipped nodes were left, no draw was opened and there is none to close.
        if (any)
            plan.push_back(-1);
    }
}

// ---------------------------------------------------------------- the component

SpriteRenderer::SpriteRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, kRendererSprite)
{
    // No shadows and no probes by default; motion vectors stay on.
    m_RendererFlags &= 0xFE1E3Fu;
    // The sprite calls back with this pointer when it is cleaned up. Its ring points into this
    // object, so the node must be unlinked before the renderer's memory goes.
    m_SpriteNode.owner = this;
    m_SpriteNode.detach = &SpriteRenderer::DetachSprite;
}

// Covers renderers that did not pass through CleanupBeforeDestroy; after it, the call does
// nothing.
SpriteRenderer::~SpriteRenderer() { m_SpriteNode.Unlink(); }

void SpriteRenderer::InitializeClass()
{
    // The ids have to exist before any renderer fills its property sheet in
    // UpdateSpriteProperties.
    s_MainTex = FastPropertyName::GetOrCreate("_MainTex");
    s_AlphaTex = FastPropertyName::GetOrCreate("_AlphaTex");
    RegisterRenderNodeCallbacks(kRendererSprite, &AddSpriteNodeOnMainThread, &AddSpriteNodeInJob, nullptr, nullptr);
    InstallSpriteModule();
    RegisterSpriteRendererBinding();
}

void SpriteRenderer::CleanupClass()
{
    UnregisterSpriteRendererBinding();
    RegisterRenderNodeCallbacks(kRendererSprite, nullptr, nullptr, nullptr, nullptr);
    UninstallSpriteModule();
}

namespace
{
// Refers to the live colour, so the same walk reads into it and writes from it, one float per
// channel.
struct StoredColor
{
    ColorRGBAf& c;
    static const char* GetTypeString() { return "ColorRGBA"; }
    [[maybe_unused]] static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(c.r, "r");
        transfer.Transfer(c.g, "g");
        transfer.Transfer(c.b, "b");
        transfer.Transfer(c.a, "a");
    }
};
} // namespace

template <class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    // Colour and flips hold no object references, so a remapping pass visits only the sprite
    // reference and what the base class has.
    if constexpr (!TransferFunction::kIsRemapping)
    {
        StoredColor color{m_Color};
        transfer.Transfer(color, "m_Color");
        transfer.Align();
        transfer.Transfer(m_FlipX, "m_FlipX");
        transfer.Transfer(m_FlipY, "m_FlipY");
        transfer.Align();
    }
}
ORVAN_IMPLEMENT_SERIALIZE(SpriteRenderer)

void SpriteRenderer::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    MarkSceneNodeDirty();
    // Loaded data may name another sprite, so the shader properties and the cached pointer are
    // both brought in line with it.
    UpdateSpriteProperties();
    RefreshSpriteLink();
}

void SpriteRenderer::CleanupBeforeDestroy()
{
    // Leaves the sprite's ring first; otherwise a sprite going away later would call DetachSprite
    // on a destroyed renderer.
    m_SpriteNode.Unlink();
    Super::CleanupBeforeDestroy();
}

void SpriteRenderer::ResetToContextDefaults()
{
    SetMaterialCount(1);
    // Without graphics settings the single slot is left without the default material being
    // assigned.
    if (GraphicsSettings* settings = GetGraphicsSettingsIfExists())
        SetMaterial(0, settings->GetSpritesDefaultMaterial().GetInstanceID());
}

// Called by the sprite's cleanup, which has already unlinked the node. Only the cached pointer is
// dropped; m_Sprite keeps its reference, so RefreshSpriteLink can pick the sprite up again if it
// resolves later.
void SpriteRenderer::DetachSprite(void* owner)
{
    SpriteRenderer* self = static_cast<SpriteRenderer*>(owner);
    self->m_CachedSprite = nullptr;
    self->m_TransformDirty = 1;
    self->MarkSceneNodeDirty();
}

void SpriteRenderer::SetSprite(InstanceID sprite)
{
    // Compares ids and not pointers, so setting the same sprite again costs nothing even while it
    // is not loaded.
    if (sprite == m_Sprite.GetInstanceID())
        return;
    m_Sprite = PPtr<Sprite>::FromInstanceID(sprite);
    MarkSceneNodeDirty();
    UpdateSpriteProperties();
    RefreshSpriteLink();
}

void SpriteRenderer::SetFlipX(bool on)
{
    m_FlipX = on;
    // A flip mirrors the local box around the pivot. It is not part of the world matrix, so the
    // transform itself need not be marked.
    m_BoundsDirty = 1;
    MarkSceneNodeDirty();
}

void SpriteRenderer::SetFlipY(bool on)
{
    m_FlipY = on;
    m_BoundsDirty = 1;
    MarkSceneNodeDirty();
}

// Brings the cached pointer and the ring membership in line with what m_Sprite resolves to now.
// The explicit Unlink matters when the reference resolves to null, because then no AddUser call
// follows to take the node out of the old ring.
void SpriteRenderer::RefreshSpriteLink()
{
    Sprite* sprite = m_Sprite;
    if (sprite == m_CachedSprite)
        return;
    m_CachedSprite = sprite;
    m_TransformDirty = 1;
    MarkSceneNodeDirty();
    m_SpriteNode.Unlink();
    if (sprite)
        sprite->AddUser(m_SpriteNode);
}

// Rebuilds the renderer's property sheet from the sprite's textures. When the sprite does not
// resolve, the old sheet is kept.
void SpriteRenderer::UpdateSpriteProperties()
{
    Sprite* sprite = m_Sprite;
    if (!sprite)
        return;
    ShaderPropertySheet& sheet = GetPropertiesForWrite();
    sheet.Clear(true);
    Texture2D* texture = sprite->GetRenderData().texture;
    if (texture)
        sheet.SetTextureWithTexelSize(s_MainTex, texture->GetTextureID(), texture->GetGLWidth(), texture->GetGLHeight(), texture->GetTexelSizeX(),
                                      texture->GetTexelSizeY());
    else
        sheet.SetTextureWithTexelSize(s_MainTex, 0, 0, 0, 0, 0);
    Texture2D* alpha = sprite->GetRenderData().alphaTexture;
    // The test is on the id and not the pointer: a sprite that names an alpha texture which does
    // not resolve gets texture 0, while one that names none gets no entry at all.
    if (sprite->GetRenderData().alphaTexture.GetInstanceID() != 0)
        sheet.SetTextureID(s_AlphaTex, alpha ? alpha->GetTextureID() : 0, 2);
    // The render loops tell one renderer's properties from another's by this hash.
    sheet.UpdateHash();
    // On the material itself: every renderer sharing it sees the change.
    for (const PPtr<Material>& slot : m_Materials)
        if (Material* material = slot)
        {
            if (alpha)
                material->EnableKeyword("ETC1_EXTERNAL_ALPHA");
            else
                material->DisableKeyword("ETC1_EXTERNAL_ALPHA");
        }
}

// Takes the reference that a render node holds until its cleanup. While it is held the count is
// above 1, so UnshareData copies the mesh and leaves the one being drawn alone. Null means there
// is nothing to draw: no sprite, no vertices or no indices.
SharedSpriteRenderData* SpriteRenderer::AcquireRenderData() const
{
    if (!m_CachedSprite)
        return nullptr;
    SharedSpriteRenderData& shared = m_CachedSprite->GetRenderData().GetShared();
    if (shared.vertices.empty() || shared.indices.empty())
        return nullptr;
    shared.AddRef();
    return &shared;
}

void SpriteRenderer::UpdateTransformInfo()
{
    // The matrix and the local box have separate flags, so a flip alone does not fetch the
    // transform again. The world box depends on both and is computed last on each call.
    if (m_TransformDirty)
    {
        const Transform& t = GetTransformForRendering();
        t.GetLocalToWorldMatrix(m_WorldMatrix);
        // Sprites are always treated as non-uniformly scaled.
        m_TransformType = (t.GetWorldScaleClass() & ~7) | 2;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
}

void SpriteRenderer::UpdateLocalAABB()
{
    // The sprite adds its own offset inside GetBounds, so none is passed here. Without a sprite
    // the box is a point at the origin.
    m_LocalAABB = m_CachedSprite ? m_CachedSprite->GetBounds(Vector2f(0, 0), m_FlipX, m_FlipY) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

int SpriteRenderer::AddAsRenderNode(RenderNodeQueue& queue, float lodFade)
{
    // This check applies to callers of this method; the registered node callbacks go directly to
    // AddSpriteNode.
    if (m_Materials.size() > 1)
    {
        const GameObject* go = GetGameObjectPtr();
        WarningStringObject(FormatString(kSpriteRendererMaterialsWarning, go ? go->GetName() : "").c_str(), GetInstanceID());
        return -1;
    }
    return AddSpriteNode(queue, *this, lodFade);
}

// Copies what drawing needs into the node, so later changes to the renderer do not reach a node
// already queued. A negative index means no node was added. The mesh reference may be null, in
// which case the node exists but draws nothing. ReleaseSpriteNodeData frees the snapshot.
void SpriteRenderer::AttachNodeData(RenderNodeQueue& queue, int index) const
{
    if (index < 0)
        return;
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    SpriteNodeData* data = ORVAN_NEW(SpriteNodeData, kMemTempJobAlloc)();
    data->renderData = AcquireRenderData();
    data->flipX = m_FlipX;
    data->flipY = m_FlipY;
    data->color = m_Color;
    node.customData = data;
    node.draw = &SpriteRenderer::DrawSprite;
    node.drawBatch = &SpriteRenderer::DrawSpriteBatch;
    node.cleanup = &ReleaseSpriteNodeData;
    node.batchFlags = 1;
}

// Draws one node from a chunk of the dynamic vertex buffer. Nothing is drawn for a node without a
// mesh or when no chunk can be had.
void SpriteRenderer::DrawSprite(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const SpriteNodeData* data = static_cast<const SpriteNodeData*>(node.customData);
    if (!data || !data->renderData)
        return;
    const SharedSpriteRenderData& rd = *data->renderData;
    GfxDevice& device = GetGfxDevice();
    const SpriteVertexFormat& format = GetSpriteVertexFormat(channels.channelMask);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    const uint32_t vertexCount = static_cast<uint32_t>(rd.vertices.size()), indexCount = static_cast<uint32_t>(rd.indices.size());
    if (!vbo.GetChunk(format.stride, vertexCount, indexCount, kPrimitiveTriangles, chunk))
        return;
    // Mirrored in the sprite's local space; the world matrix is set already.
    Matrix4x4f m = Matrix4x4f::identity;
    // The negated entry mirrors the positions and also turns the X axis from which the tangent is
    // taken; the normal comes from Z and stays the same.
    if (data->flipX)
        m.Get(0, 0) = -1.0f;
    if (data->flipY)
        m.Get(1, 1) = -1.0f;
    // Local copies, because WriteSpriteVertices advances the pointers it is given.
    uint8_t* vp = static_cast<uint8_t*>(chunk.vertexData);
    uint16_t* ip = static_cast<uint16_t*>(chunk.indexData);
    WriteSpriteVertices(vp, ip, format.mask, m, rd.vertices.data(), vertexCount, rd.indices.data(), indexCount,
                        PackColor(SpriteColorForDraw(data->color, GetActiveColorSpace())), 0);
    // The written chunk is handed back with its final counts before it is drawn.
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    if (node.propertySheet)
        device.ApplyShaderPropertiesShared(*node.propertySheet);
    vbo.DrawChunk(chunk, channels, format.mask, device.GetVertexDeclaration(LayoutOf(format)));
}

// Draws many nodes with few calls by baking each node's world matrix into its vertices. The plan
// is carried out step by step: positive steps gather sprites into jobs, and -1 runs those jobs
// into one shared chunk and draws it.
void SpriteRenderer::DrawSpriteBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssignments& channels)
{
    if (batch.count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // The vertices will already be in world space, so a world matrix left from an earlier draw
    // would move them twice.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    const SpriteVertexFormat& format = GetSpriteVertexFormat(channels.channelMask);
    VertexDeclaration* declaration = device.GetVertexDeclaration(LayoutOf(format));
    const int colorSpace = GetActiveColorSpace();

    // The nodes' vertex counts (0 for nodes that draw nothing) give the split into draws and jobs.
    std::vector<uint32_t> counts(batch.count, 0);
    for (uint32_t i = 0; i < batch.count; ++i)
    {
        const SpriteNodeData* data = static_cast<const SpriteNodeData*>(queue.GetNode(batch.entries[i].nodeIndex).customData);
        // An oversized sprite keeps its real count here; the planner and the loop below both leave
        // it out.
        if (data && data->renderData)
            counts[i] = static_cast<uint32_t>(data->renderData->vertices.size());
    }
    std::vector<int> plan;
    PlanSpriteBatch(counts.data(), counts.size(), plan);

    std::vector<SpriteBatchJob*> jobs;
    std::vector<GeometryJobDescription> descriptions;
    jobs.reserve(kSpriteJobsPerDraw);
    descriptions.reserve(kSpriteJobsPerDraw);
    uint32_t next = 0;   // the batch entry the plan continues with
    uint32_t drawVertices = 0, drawIndices = 0;
    const RenderNode* firstNode = nullptr;
    // Any jobs in the plan are followed by a closing -1, so none are left undrawn or undeleted
    // when the loop ends.
    for (int step : plan)
    {
        if (step > 0)
        {
            SpriteBatchJob* job = ORVAN_NEW(SpriteBatchJob, kMemTempJobAlloc)();
            job->mask = format.mask;
            // Vertices of the jobs before this one in the same draw: after 64 sprites of 4
            // vertices, the next job starts at 256.
            job->baseVertex = drawVertices;
            job->colorSpace = colorSpace;
            while (job->count < static_cast<uint32_t>(step) && next < batch.count)
            {
                const uint32_t entry = next++;
                // Must be the same test as in PlanSpriteBatch, or the plan's job sizes would be
                // matched with the wrong nodes.
                if (counts[entry] == 0 || counts[entry] >= kSpriteVerticesPerDraw)
                    continue;
                const RenderNode& node = queue.GetNode(batch.entries[entry].nodeIndex);
                // One property sheet serves the whole draw, so the nodes of a batch need to have
                // equal properties.
                if (!firstNode)
                    firstNode = &node;
                const SpriteNodeData& data = *static_cast<const SpriteNodeData*>(node.customData);
                SpriteBatchJob::Entry& e = job->entries[job->count++];
                e.data = data.renderData;
                e.color = data.color;
                e.matrix = node.worldMatrix;
                // The flips go into the entry's copy of the matrix, and the node's own matrix
                // stays as it is.
                if (data.flipX || data.flipY)
                    e.matrix.Scale(Vector3f(data.flipX ? -1.0f : 1.0f, data.flipY ? -1.0f : 1.0f, 1.0f));
                job->vertexCount += counts[entry];
                job->indexCount += static_cast<uint32_t>(data.renderData->indices.size());
            }
            drawVertices += job->vertexCount;
            drawIndices += job->indexCount;
            jobs.push_back(job);
            continue;
        }
        // The draw closes: one chunk for all its jobs, one draw call.
        if (!jobs.empty())
        {
            // A single fence covers all jobs of the draw, so one wait is enough for them.
            const uint32_t fence = device.AllocateGeometryJobFence();
            descriptions.clear();
            for (SpriteBatchJob* job : jobs)
            {
                GeometryJobDescription d;
                d.fenceId = fence;
                // The description points into the job, which therefore has to stay allocated until
                // the fence has been waited for.
                d.output = &job->output;
                d.jobData = job;
                d.vertexStride = format.stride;
                d.vertexCount = job->vertexCount;
                d.indexCount = job->indexCount;
                descriptions.push_back(d);
            }
            DynamicVBOChunkHandle chunk;
            device.ScheduleDynamicVBOGeometryJobs(&FillBatchGeometryJob, descriptions.data(), static_cast<int>(descriptions.size()), kPrimitiveTriangles,
                                                  &chunk);
            // The jobs must have finished before the chunk is drawn and before they are deleted,
            // since they read their entries and write the chunk's memory.
            device.SyncGeometryJobFence(fence);
            if (firstNode && firstNode->propertySheet)
                device.ApplyShaderPropertiesShared(*firstNode->propertySheet);
            device.GetDynamicVBO().DrawChunk(chunk, channels, format.mask, declaration);
            for (SpriteBatchJob* job : jobs)
                ORVAN_DELETE(job, kMemTempJobAlloc);
        }
        jobs.clear();
        // The next draw gets its own chunk, so vertex bases restart at zero, while `next` carries
        // on through the batch.
        drawVertices = drawIndices = 0;
        firstNode = nullptr;
    }
    (void)drawIndices;
}

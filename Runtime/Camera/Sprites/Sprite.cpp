/*
 * Reads and writes sprite assets, derives their texture coordinates and answers size, border and
 * padding queries in UV or pixel terms. Loading goes through the Stored... wrappers, which refer
 * to the live fields and give them their stored names; awaking then generates the UVs if the data
 * carried none. Writers of the mesh go through UnshareData, so that a record held by a draw job
 * stays unchanged. Sprites are chained in a global list that lets their UVs be marked dirty
 * together, and each keeps a ring of the renderers showing it, which is emptied through callbacks
 * before the sprite is destroyed.
 */
#include "Runtime/Camera/Sprites/Sprite.h"

#include <algorithm>

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Every sprite that exists, for marking their UVs dirty (main thread).
Sprite* s_FirstSprite = nullptr;

// The wrapper holds a reference, so reading through it writes straight into the sprite's field;
// the wrapped value must outlive the transfer.
struct StoredVector2
{
    Vector2f& v;
    static const char* GetTypeString() { return "Vector2f"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(v.x, "x");
        t.Transfer(v.y, "y");
    }
};
struct StoredVector4
{
    Vector4f& v;
    static const char* GetTypeString() { return "Vector4f"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(v.x, "x");
        t.Transfer(v.y, "y");
        t.Transfer(v.z, "z");
        t.Transfer(v.w, "w");
    }
};
struct StoredRect
{
    SpriteRect& r;
    static const char* GetTypeString() { return "Rectf"; }
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(2);
        t.Transfer(r.x, "x");
        t.Transfer(r.y, "y");
        t.Transfer(r.width, "width");
        t.Transfer(r.height, "height");
    }
};
// Takes three separate floats because StoredSpriteVertex keeps its coordinates loose and not in a
// vector.
struct StoredPosition
{
    float& x;
    float& y;
    float& z;
    static const char* GetTypeString() { return "Vector3f"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
    }
};
// A stored vertex: the position only; version 1 data also carried its texture coordinate.
struct StoredSpriteVertex
{
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    bool hasUV = false;
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(2);
        StoredPosition pos{x, y, z};
        t.Transfer(pos, "pos", 0x200000);
        // Version 1 data is recognised only when reading by type tree; on the other paths hasUV
        // stays false and the UVs are generated later.
        if constexpr (T::kIsReadingByTypeTree)
        {
            if (t.StoredVersionIs(1))
            {
                Vector2f uv(0, 0);
                StoredVector2 field{uv};
                t.Transfer(field, "uv");
                u = uv.x, v = uv.y, hasUV = true;
            }
        }
    }
};
// Moves the mesh through a temporary list of stored vertices, since the live vertex also holds a
// UV that is not written. The order of the fields is the stored layout, so reading and writing
// share this one walk.
struct StoredRenderData
{
    SpriteRenderData& rd;
    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(rd.texture, "texture");
        t.Transfer(rd.alphaTexture, "alphaTexture");
        // Every writer works on a private copy, the write walk included.
        SharedSpriteRenderData& shared = rd.UnshareData();
        std::vector<StoredSpriteVertex> vertices;
        if constexpr (!T::kIsReading)
        {
            // Only positions are copied out; the UVs can be derived again from them.
            vertices.resize(shared.vertices.size());
            for (size_t i = 0; i < vertices.size(); ++i)
                vertices[i].x = shared.vertices[i].pos.x, vertices[i].y = shared.vertices[i].pos.y, vertices[i].z = shared.vertices[i].pos.z;
        }
        t.Transfer(vertices, "vertices");
        t.Transfer(shared.indices, "indices");
        t.Align();
        StoredRect textureRect{rd.textureRect};
        t.Transfer(textureRect, "textureRect");
        StoredVector2 textureRectOffset{rd.textureRectOffset};
        t.Transfer(textureRectOffset, "textureRectOffset");
        t.Transfer(rd.settingsRaw, "settingsRaw");
        StoredVector4 uvTransform{rd.uvTransform};
        t.Transfer(uvTransform, "uvTransform");
        if constexpr (T::kIsReading)
        {
            // The stored UVs count only if every vertex has one. A single vertex without, or an
            // empty mesh, leaves the whole mesh dirty.
            bool storedUVs = !vertices.empty();
            shared.vertices.resize(vertices.size());
            for (size_t i = 0; i < vertices.size(); ++i)
            {
                shared.vertices[i].pos = Vector3f(vertices[i].x, vertices[i].y, vertices[i].z);
                shared.vertices[i].uv = Vector2f(vertices[i].u, vertices[i].v);
                storedUVs = storedUVs && vertices[i].hasUV;
            }
            rd.uvsDirty = !storedUVs;
            // Indices past the vertices would read outside them when drawn.
            const size_t count = shared.vertices.size();
            shared.indices.erase(std::remove_if(shared.indices.begin(), shared.indices.end(), [count](uint16_t i) { return i >= count; }),
                                 shared.indices.end());
            // Keeps whole triangles only: 8 remaining indices are cut to 6.
            shared.indices.resize(shared.indices.size() / 3 * 3);
        }
    }
};
} // namespace

// ---------------------------------------------------------------- render data

SpriteRenderData::SpriteRenderData() : m_Shared(ORVAN_NEW(SharedSpriteRenderData, kMemSprites)(kMemSprites)) {}

// Gives up the sprite's own reference only; a draw job that still holds the record keeps it alive.
SpriteRenderData::~SpriteRenderData()
{
    if (m_Shared)
        m_Shared->Release(kMemSprites);
}

SharedSpriteRenderData& SpriteRenderData::GetShared()
{
    if (!m_Shared)
        m_Shared = ORVAN_NEW(SharedSpriteRenderData, kMemSprites)(kMemSprites);
    return *m_Shared;
}

// A count of 1 means that only this sprite holds the record, so it can be changed in place.
// Otherwise the old record is released after its contents are copied, because the other holder may
// have let go meanwhile and this release could then be the last. References from an earlier
// GetShared call may no longer be the sprite's current record afterwards.
SharedSpriteRenderData& SpriteRenderData::UnshareData()
{
    SharedSpriteRenderData& current = GetShared();
    if (current.GetRefCount() == 1)
        return current;
    SharedSpriteRenderData* copy = ORVAN_NEW(SharedSpriteRenderData, kMemSprites)(kMemSprites);
    copy->vertices = current.vertices;
    copy->indices = current.indices;
    current.Release(kMemSprites);
    m_Shared = copy;
    return *copy;
}

// ---------------------------------------------------------------- sprite

void Sprite::UserNode::Unlink()
{
    // A null link means the node is in no ring, which makes repeated calls harmless.
    if (!next)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

Sprite::Sprite(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // The head points at itself when the ring is empty, so linking and unlinking need no null
    // checks.
    m_Users.prev = m_Users.next = &m_Users;
    m_NextLoaded = s_FirstSprite;
    if (s_FirstSprite)
        s_FirstSprite->m_PrevLoaded = this;
    s_FirstSprite = this;
}

Sprite::~Sprite()
{
    // Without a predecessor this sprite should be the list's head, and the head moves on to its
    // successor.
    if (m_PrevLoaded)
        m_PrevLoaded->m_NextLoaded = m_NextLoaded;
    else if (s_FirstSprite == this)
        s_FirstSprite = m_NextLoaded;
    if (m_NextLoaded)
        m_NextLoaded->m_PrevLoaded = m_PrevLoaded;
}

// Only sets the flags; the coordinates change when GenerateUVs next runs for a sprite.
void Sprite::MarkAllUVsDirty()
{
    for (Sprite* s = s_FirstSprite; s; s = s->m_NextLoaded)
        s->m_RD.uvsDirty = true;
}

template <class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapping)
    {
        // A remapping pass is concerned with object references alone, and these two textures are
        // the ones a sprite adds to its base class.
        transfer.Transfer(m_RD.texture, "texture");
        transfer.Transfer(m_RD.alphaTexture, "alphaTexture");
        return;
    }
    else
    {
        StoredRect rect{m_Rect};
        transfer.Transfer(rect, "m_Rect");
        StoredVector2 offset{m_Offset};
        transfer.Transfer(offset, "m_Offset");
        StoredVector4 border{m_Border};
        transfer.Transfer(border, "m_Border");
        transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
        StoredVector2 pivot{m_Pivot};
        transfer.Transfer(pivot, "m_Pivot");
        transfer.Transfer(m_Extrude, "m_Extrude");
        transfer.Transfer(m_IsPolygon, "m_IsPolygon");
        transfer.Align();

        StoredRenderData rd{m_RD};
        transfer.Transfer(rd, "m_RD");
        transfer.Align();
    }
}
ORVAN_IMPLEMENT_SERIALIZE(Sprite)

void Sprite::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (m_RD.uvsDirty)
        GenerateUVs();
}

void Sprite::CleanupBeforeDestroy()
{
    // The renderers look the sprite up again through their reference the next time.
    while (m_Users.next != &m_Users)
    {
        // Unlinking comes before the callback, so the ring shrinks on each round and the loop
        // ends, and the owner finds its node already free.
        UserNode* node = m_Users.next;
        node->Unlink();
        if (node->detach)
            node->detach(node->owner);
    }
    Super::CleanupBeforeDestroy();
}

void Sprite::AddUser(UserNode& node)
{
    // A node sits in one ring at a time, so it first leaves the sprite it was linked to. It then
    // goes in just before the head, which is the end of the ring.
    node.Unlink();
    node.prev = m_Users.prev;
    node.next = &m_Users;
    m_Users.prev->next = &node;
    m_Users.prev = &node;
}

size_t Sprite::GetUserCount() const
{
    size_t n = 0;
    for (const UserNode* u = m_Users.next; u != &m_Users; u = u->next)
        ++n;
    return n;
}

// Replaces the whole mesh and leaves zero UVs marked dirty, so GenerateUVs has to run before they
// are meaningful. The indices are taken as given and must stay below the number of positions.
void Sprite::SetMesh(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices)
{
    SharedSpriteRenderData& shared = m_RD.UnshareData();
    shared.vertices.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        shared.vertices[i] = SpriteVertex{positions[i], Vector2f(0, 0)};
    shared.indices = indices;
    m_RD.uvsDirty = true;
}

// The box comes from the rectangle and not from the mesh. With width 100, offset 10 and 100 pixels
// per unit, x runs from -0.6 to 0.4; flipX negates and swaps the ends, giving -0.4 to 0.6. The
// passed offset is in world units and is mirrored too. m_PixelsToUnits must not be zero.
AABB Sprite::GetBounds(const Vector2f& offset, bool flipX, bool flipY) const
{
    const float s = m_PixelsToUnits;
    float minX = -m_Rect.width / s * 0.5f - m_Offset.x / s + offset.x;
    float maxX = m_Rect.width / s * 0.5f - m_Offset.x / s + offset.x;
    float minY = -m_Rect.height / s * 0.5f - m_Offset.y / s + offset.y;
    float maxY = m_Rect.height / s * 0.5f - m_Offset.y / s + offset.y;
    if (flipX)
    {
        const float lo = -maxX;
        maxX = -minX;
        minX = lo;
    }
    if (flipY)
    {
        const float lo = -maxY;
        maxY = -minY;
        minY = lo;
    }
    return AABB(Vector3f((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, 0.0f), Vector3f((maxX - minX) * 0.5f, (maxY - minY) * 0.5f, 0.1f));
}

bool Sprite::GenerateUVs()
{
    Texture2D* texture = m_RD.texture;
    if (!texture)
        return false;
    const float W = static_cast<float>(texture->GetDataWidth()), H = static_cast<float>(texture->GetDataHeight());
    if (W <= 0 || H <= 0)
        return false;
    const int rotation = m_RD.GetPackingRotation();
    // Rotation values above the known ones keep the UVs they have and count as done.
    if (rotation > kSpriteRotation90)
    {
        m_RD.uvsDirty = false;
        return true;
    }
    // Taken after the early returns, so that a record is not copied for nothing. Draw jobs may
    // still be reading the old UVs.
    SharedSpriteRenderData& shared = m_RD.UnshareData();
    const Vector4f& t = m_RD.uvTransform;
    const SpriteRect& T = m_RD.textureRect;
    const Vector2f& O = m_RD.textureRectOffset;
    // L and M are the right and top edges of the texture rectangle, in texture pixels, under
    // uvTransform. With width 64, pivot 0.5, no rectangle offset and t.y = 32, L is 64 + 32 - 32 =
    // 64.
    const float L = O.x + T.width + t.y - m_Rect.width * m_Pivot.x;
    const float M = O.y + T.height + t.w - m_Rect.height * m_Pivot.y;
    for (SpriteVertex& vertex : shared.vertices)
    {
        const float x = vertex.pos.x, y = vertex.pos.y;
        const float U = x * t.x + t.y, V = y * t.z + t.w;
        float u = U / W, v = V / H;
        const bool mirrorU = rotation == kSpriteRotationFlipHorizontal || rotation == kSpriteRotation180;
        const bool mirrorV = rotation == kSpriteRotationFlipVertical || rotation == kSpriteRotation180;
        // Reflects U about the middle of the rectangle, as 2L - width - U. With L and width both
        // 64, U = 64 becomes 0 and U = 0 becomes 64.
        if (mirrorU)
            u = (L - T.width) / W + (L / W - U / W);
        if (mirrorV)
            v = (M - T.height) / H + (M / H - V / H);
        // A quarter turn takes u from the vertex's y and v from its x; the mirror flags are both
        // false for this rotation.
        if (rotation == kSpriteRotation90)
        {
            u = (y * t.x + t.y) / W;
            v = (x * t.z + t.w) / H;
        }
        vertex.uv = Vector2f(u, v);
    }
    m_RD.uvsDirty = false;
    return true;
}

// Both device dimensions must be positive before they are used, so the result never mixes a device
// width with a data height.
void GetSpriteTextureSize(const Texture2D& texture, float& width, float& height)
{
    const bool uploaded = texture.IsUploaded() && texture.GetGLWidth() > 0 && texture.GetGLHeight() > 0;
    width = static_cast<float>(uploaded ? texture.GetGLWidth() : texture.GetDataWidth());
    height = static_cast<float>(uploaded ? texture.GetGLHeight() : texture.GetDataHeight());
}

// Left, bottom, right, top of the texture rectangle. A rectangle at (16, 32) sized 64 by 32 in a
// 128 by 128 texture gives (0.125, 0.25, 0.625, 0.5). Without a usable texture size the full range
// is returned, which avoids a division by zero.
Vector4f Sprite::GetOuterUV() const
{
    Texture2D* texture = m_RD.texture;
    float W = 0, H = 0;
    if (texture)
        GetSpriteTextureSize(*texture, W, H);
    if (W <= 0 || H <= 0)
        return Vector4f(0, 0, 1, 1);
    const SpriteRect& T = m_RD.textureRect;
    return Vector4f(T.x / W, T.y / H, (T.x + T.width) / W, (T.y + T.height) / H);
}

// The margin trimmed from each side, in pixels. A 64 wide sprite whose 50 wide texture rectangle
// starts at 4 has 4 on the left and 10 on the right.
Vector4f Sprite::GetPadding() const
{
    const SpriteRect& T = m_RD.textureRect;
    const Vector2f& O = m_RD.textureRectOffset;
    return Vector4f(O.x, O.y, m_Rect.width - (O.x + T.width), m_Rect.height - (O.y + T.height));
}

Vector4f Sprite::GetInnerUV() const
{
    Texture2D* texture = m_RD.texture;
    float W = 0, H = 0;
    if (texture)
        GetSpriteTextureSize(*texture, W, H);
    if (W <= 0 || H <= 0)
        return Vector4f(0, 0, 1, 1);
    const SpriteRect& T = m_RD.textureRect;
    const Vector2f& O = m_RD.textureRectOffset;
    const Vector4f& B = m_Border;
    // Borders are measured from the full rectangle, so the trimmed margin is taken off first. A
    // right border of 12 with a margin of 10 lies 2 pixels inside the texture rectangle.
    const float pr = m_Rect.width - (O.x + T.width), pt = m_Rect.height - (O.y + T.height);
    return Vector4f((T.x + B.x - O.x) / W, (T.y + B.y - O.y) / H, (T.x + T.width - (B.z - pr)) / W, (T.y + T.height - (B.w - pt)) / H);
}

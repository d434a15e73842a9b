#pragma once
// A rectangle of a 2D texture with the small triangle mesh that covers it. The
// positions come with the asset (world units around the pivot); the texture
// coordinates are made at load from the positions, the texture's size and the
// packing rotation. The mesh sits in a reference-counted record that the sprite
// renderers' draw jobs read on worker threads, so every writer first takes a
// private copy when anyone else holds the record.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialize/PPtr.h"

class Texture2D;

struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;
};

struct SpriteRect
{
    float x = 0, y = 0, width = 0, height = 0;
};

class SharedSpriteRenderData : public ThreadSharedObject
{
public:
    explicit SharedSpriteRenderData(MemoryLabel label) : ThreadSharedObject(label) {}
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
};

// Packing settings: bit 0 packed, bit 1 rectangle (else tight) packing, bits 2-5 the rotation.
enum SpritePackingRotation
{
    kSpriteRotationNone = 0,
    kSpriteRotationFlipHorizontal = 1,
    kSpriteRotationFlipVertical = 2,
    kSpriteRotation180 = 3,
    kSpriteRotation90 = 4,
};

struct SpriteRenderData
{
    SpriteRenderData();
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    SpriteRect textureRect;
    Vector2f textureRectOffset = Vector2f(0, 0);
    uint32_t settingsRaw = 0;
    Vector4f uvTransform = Vector4f(1, 0, 1, 0);
    bool uvsDirty = true;

    // The record shared with draw jobs (made when missing).
    SharedSpriteRenderData& GetShared();
    const SharedSpriteRenderData* GetSharedIfExists() const { return m_Shared; }
    // Copy-on-write: a record someone else holds is replaced by a private copy first.
    SharedSpriteRenderData& UnshareData();

    int GetPackingRotation() const { return static_cast<int>((settingsRaw >> 2) & 0xF); }
    bool IsTightlyPacked() const { return (settingsRaw & 3) == 1; }

private:
    SharedSpriteRenderData* m_Shared = nullptr;
};

class Sprite : public NamedObject
{
    ORVAN_DECLARE_OBJECT(Sprite, NamedObject)
    ORVAN_DECLARE_SERIALIZE(Sprite)
public:
    Sprite(MemoryLabel label, ObjectCreationMode mode);

    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;

    // A renderer showing the sprite: when the sprite goes, `detach` runs with the owner.
    struct UserNode
    {
        UserNode* prev = nullptr;
        UserNode* next = nullptr;
        void* owner = nullptr;
        void (*detach)(void* owner) = nullptr;
        bool IsLinked() const { return next != nullptr; }
        void Unlink();
    };
    void AddUser(UserNode& node);
    size_t GetUserCount() const;

    // Local box around the pivot: x and y from the rectangle, z from -0.1 to 0.1.
    AABB GetBounds(const Vector2f& offset, bool flipX, bool flipY) const;
    // Texture coordinates from the positions; false (UVs stay dirty) without a texture.
    bool GenerateUVs();
    static void MarkAllUVsDirty();

    // The script-side queries.
    const SpriteRect& GetRect() const { return m_Rect; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    const Vector4f& GetBorder() const { return m_Border; }
    Vector4f GetOuterUV() const;
    Vector4f GetInnerUV() const;
    Vector4f GetPadding() const;

    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }

    // What the asset pipeline (or a test) sets.
    void SetRect(const SpriteRect& r) { m_Rect = r; }
    void SetOffset(const Vector2f& o) { m_Offset = o; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetBorder(const Vector4f& b) { m_Border = b; }
    void SetPivot(const Vector2f& p) { m_Pivot = p; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    void SetPixelsToUnits(float s) { m_PixelsToUnits = s; }
    // Positions around the pivot and triangle indices.
    void SetMesh(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices);

protected:
    ~Sprite() override;

private:
    SpriteRect m_Rect;
    Vector2f m_Offset = Vector2f(0, 0);
    Vector4f m_Border = Vector4f(0, 0, 0, 0);
    Vector2f m_Pivot = Vector2f(0, 0);
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
    UserNode m_Users;   // list head
    Sprite* m_PrevLoaded = nullptr;
    Sprite* m_NextLoaded = nullptr;
};

// The texture's size for texture coordinates: the device size once uploaded, else its data size.
void GetSpriteTextureSize(const Texture2D& texture, float& width, float& height);

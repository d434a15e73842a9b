#pragma once
// OrvanEngine.Texture, Texture2D and RenderTexture, and OrvanEngine.Graphics' render targets:
// textures made and filled by script code, applied to the device, read back from the current
// render target, loaded from and encoded to image files; render textures drawn into, made
// active and taken from the temporary pool.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
enum class TextureFormat : int32_t { Alpha8 = 1, ARGB4444 = 2, RGB24 = 3, RGBA32 = 4, ARGB32 = 5, RGB565 = 7, DXT1 = 10, DXT5 = 12, RGBAHalf = 17, RGBAFloat = 20 };
enum class FilterMode : int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : int32_t { Repeat = 0, Clamp = 1 };
enum class RenderTextureFormat : int32_t { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Shadowmap = 3, RGB565 = 4, Default = 7, DefaultHDR = 9 };
enum class RenderTextureReadWrite : int32_t { Default = 0, Linear = 1, sRGB = 2 };

class Texture : public Object
{
public:
    // Overridable: a render texture answers its set size.
    virtual int32_t get_width() const;
    virtual int32_t get_height() const;
    // A texture's size is not set this way: both raise System.Exception.
    virtual void set_width(int32_t width);
    virtual void set_height(int32_t height);
    FilterMode get_filterMode() const;
    void set_filterMode(FilterMode mode);
    TextureWrapMode get_wrapMode() const;
    void set_wrapMode(TextureWrapMode mode);
    int32_t get_anisoLevel() const;
    void set_anisoLevel(int32_t level);
    Vector2 get_texelSize() const;
    int32_t GetNativeTextureID() const;
};

class Texture2D : public Texture
{
public:
    // The wrapper of a texture the engine made.
    struct ForNative
    {
    };
    explicit Texture2D(ForNative) {}
    Texture2D(int32_t width, int32_t height);
    Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap);
    Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear);

    int32_t get_mipmapCount() const;
    TextureFormat get_format() const;
    void SetPixel(int32_t x, int32_t y, Color color);
    Color GetPixel(int32_t x, int32_t y) const;
    Color GetPixelBilinear(float u, float v) const;
    void SetPixels(const Ref<Array<Color>>& colors, int32_t miplevel = 0);
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, const Ref<Array<Color>>& colors, int32_t miplevel = 0);
    void SetPixels32(const Ref<Array<Color32>>& colors, int32_t miplevel = 0);
    Ref<Array<Color>> GetPixels(int32_t miplevel = 0) const;
    Ref<Array<Color>> GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t miplevel = 0) const;
    Ref<Array<Color32>> GetPixels32(int32_t miplevel = 0) const;
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    bool Resize(int32_t width, int32_t height, TextureFormat format, bool hasMipMap);
    bool Resize(int32_t width, int32_t height);
    void Compress(bool highQuality);
    void ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps = true);
    bool LoadImage(const Ref<Array<uint8_t>>& data, bool markNonReadable = false);
    // Every image and mip level as stored; without pixel memory the array stays zero-filled.
    Ref<Array<uint8_t>> GetRawTextureData() const;
    void LoadRawTextureData(const Ref<Array<uint8_t>>& data);
    Ref<Array<uint8_t>> EncodeToPNG() const;
    Ref<Array<uint8_t>> EncodeToJPG(int32_t quality = 75) const;

    static Ref<Texture2D> get_whiteTexture();
    static Ref<Texture2D> get_blackTexture();
};

// A volume texture: width x height x depth texels, each side a power of two.
class Texture3D : public Texture
{
public:
    struct ForNative
    {
    };
    explicit Texture3D(ForNative) {}
    // Failure raises OrvanException "Failed to create texture because of invalid parameters."
    Texture3D(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipmap);

    // The whole mip level; an unreadable texture raises.
    void SetPixels(const Ref<Array<Color>>& colors, int32_t miplevel = 0);
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
};

// One colour or depth surface of a render texture (or of the screen) as Graphics.SetRenderTarget takes it.
struct RenderBuffer
{
    int32_t m_RenderTextureInstanceID = 0;
    intptr_t m_BufferPtr = 0;
};

class RenderTexture : public Texture
{
public:
    struct ForNative
    {
    };
    explicit RenderTexture(ForNative) {}
    RenderTexture(int32_t width, int32_t height, int32_t depth);
    RenderTexture(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format,
                  RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default);

    int32_t get_width() const override;
    int32_t get_height() const override;
    void set_width(int32_t width) override;
    void set_height(int32_t height) override;
    int32_t get_depth() const;
    void set_depth(int32_t bits);
    RenderTextureFormat get_format() const;
    void set_format(RenderTextureFormat format);
    int32_t get_antiAliasing() const;
    void set_antiAliasing(int32_t samples);
    bool get_useMipMap() const;
    void set_useMipMap(bool mipMap);
    bool get_sRGB() const;
    bool Create();
    // The script API's Release (the name Release is the reference count's here).
    void ReleaseTexture();
    bool IsCreated() const;
    void DiscardContents();
    void MarkRestoreExpected();
    RenderBuffer get_colorBuffer();
    RenderBuffer get_depthBuffer();

    static Ref<RenderTexture> get_active();
    static void set_active(const Ref<RenderTexture>& texture);
    static Ref<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depthBuffer = 0,
                                           RenderTextureFormat format = RenderTextureFormat::Default,
                                           RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default, int32_t antiAliasing = 1);
    static void ReleaseTemporary(const Ref<RenderTexture>& temp);
};

class ComputeBuffer;
class Material;
class Mesh;
enum class MeshTopology : int32_t;
struct Matrix4x4;
struct Quaternion;
struct Vector3;

class Graphics final : public ScriptObject
{
public:
    // With the pass Material.SetPass set last; without one "DrawMesh requires material.SetPass before!" is logged.
    // materialIndex -1 draws every sub-mesh.
    static void DrawMeshNow(const Ref<Mesh>& mesh, const Vector3& position, const Quaternion& rotation, int32_t materialIndex = -1);
    static void DrawMeshNow(const Ref<Mesh>& mesh, const Matrix4x4& matrix, int32_t materialIndex = -1);
    // A null or destroyed source with a destination copies the screen into it; a null destination is the screen.
    static void Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest);
    // pass -1 draws every pass; a null or destroyed material raises ArgumentException "material is null".
    static void Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest, const Ref<Material>& mat, int32_t pass = -1);
    // One quad per pass whose texture coordinate set i samples offsets[i] texels away; null offsets
    // raise ArgumentException "offsets is null".
    static void BlitMultiTap(const Ref<Texture>& source, const Ref<RenderTexture>& dest, const Ref<Material>& mat,
                             const Ref<Array<Vector2>>& offsets);
    // Binds the buffer as random-write target index of the next draws; its counter starts at 0
    // unless it is to keep its value (defined with ComputeBuffer). A null buffer raises
    // ArgumentNullException, a released one ObjectDisposedException.
    static void SetRandomWriteTarget(int32_t index, const Ref<ComputeBuffer>& buffer, bool preserveCounterValue = false);
    static void ClearRandomWriteTargets();
    // Vertex and instance counts from the buffer at the byte offset; a null or released
    // buffer logs "Graphics.DrawProceduralIndirect with null buffer" and draws nothing.
    static void DrawProceduralIndirect(MeshTopology topology, const Ref<ComputeBuffer>& bufferWithArgs, int32_t argsOffset = 0);
    // A null or destroyed texture makes the screen the target; face -1 is no cube face.
    static void SetRenderTarget(const Ref<RenderTexture>& rt) { SetRenderTarget(rt, 0, -1, 0); }
    static void SetRenderTarget(const Ref<RenderTexture>& rt, int32_t mipLevel, int32_t face, int32_t depthSlice);
    static void SetRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer, int32_t mipLevel = 0, int32_t face = -1, int32_t depthSlice = 0);
    static void CopyTexture(const Ref<Texture>& src, int32_t srcElement, int32_t srcMip, int32_t srcX, int32_t srcY, int32_t srcWidth,
                            int32_t srcHeight, const Ref<Texture>& dst, int32_t dstElement, int32_t dstMip, int32_t dstX, int32_t dstY);
};

void RegisterTextureClasses(ScriptImageBuilder& img);
}

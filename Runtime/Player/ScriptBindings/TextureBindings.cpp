// The engine side of OrvanEngine.Texture, Texture2D, RenderTexture, ImageConversion and the
// render-target and copy calls of OrvanEngine.Graphics.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureCopy.h"
#include "Runtime/Graphics/Texture/VolumeTextures.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/Texture.h"

namespace
{
using OrvanEngine::ArrayBase;
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;
namespace oe = OrvanEngine;

// These lookups give a reference and so have no way to say "no texture". Calls that accept null or
// an object of another class use binding::NativeOrNull with a class test instead, as
// RenderTexture_SetActive does.
Texture& TextureOf(const ScriptObject* self) { return binding::NativeOf<Texture>(self); }
Texture2D& Texture2DOf(const ScriptObject* self) { return binding::NativeOf<Texture2D>(self); }
RenderTexture& RenderTextureOf(const ScriptObject* self) { return binding::NativeOf<RenderTexture>(self); }

// Keeps "no texture" as a null script reference, for instance when RenderTexture.active is read
// while no render texture is set.
Ref<ScriptObject> WrapperOfTexture(Object* native) { return native ? GetScriptingObjectFor(native) : nullptr; }

// ---- Texture

int32_t Texture_Width(const ScriptObject* self) { return TextureOf(self).GetDataWidth(); }
int32_t Texture_Height(const ScriptObject* self) { return TextureOf(self).GetDataHeight(); }
int32_t Texture_FilterMode(const ScriptObject* self) { return TextureOf(self).GetSettings().m_FilterMode; }
// The setters go through the texture's own methods rather than writing the settings that the
// getters read, which leaves the texture to act on the change.
void Texture_SetFilterMode(const ScriptObject* self, int32_t mode) { TextureOf(self).SetFilterMode(mode); }
int32_t Texture_WrapMode(const ScriptObject* self) { return TextureOf(self).GetSettings().m_WrapMode; }
void Texture_SetWrapMode(const ScriptObject* self, int32_t mode) { TextureOf(self).SetWrapMode(mode); }
int32_t Texture_AnisoLevel(const ScriptObject* self) { return TextureOf(self).GetSettings().m_Aniso; }
void Texture_SetAnisoLevel(const ScriptObject* self, int32_t level) { TextureOf(self).SetAnisoLevel(level); }
// The vector is returned through a pointer supplied by the script side, which has to be valid: it
// is written without a null test.
void Texture_TexelSize(const ScriptObject* self, oe::Vector2* out)
{
    const Texture& t = TextureOf(self);
    *out = oe::Vector2(t.GetTexelSizeX(), t.GetTexelSizeY());
}
int32_t Texture_NativeID(const ScriptObject* self) { return TextureOf(self).GetTextureID(); }

// ---- Texture2D

// A side of a mip level; a level the texture lacks is refused later by the texture itself, so
// any shift past the chain only has to stay defined.
int LevelSide(int side, int mip) { return std::max(side >> std::clamp(mip, 0, 31), 1); }

// Shared by the 2D and 3D create calls and passed as the argument of "%s", not as the format.
// kNotReadable below is itself a format with one %s, so each raise that uses it must supply the
// texture's name.
const char kInvalidTextureParameters[] = "Failed to create texture because of invalid parameters.";
const char kNotReadable[] =
    "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the Texture Import Settings.";

// Every call that touches a 2D texture's memory refuses a texture that is not readable.
Texture2D& ReadableTexture2DOf(const ScriptObject* self)
{
    Texture2D& t = Texture2DOf(self);
    // Callers use the returned texture without a test of their own, so this relies on the raise
    // leaving the function.
    if (!t.IsReadable())
        oe::RaiseOrvanException(kNotReadable, t.GetName());
    return t;
}

// A texture that cannot be made is destroyed before the error: nothing half-made stays registered.
// The native texture pointer is taken for none: this device makes its own.
void Texture2D_Create(ScriptObject* self, int32_t width, int32_t height, int32_t format, bool mipmap, bool linear, intptr_t /*nativeTexture*/)
{
    // When no object can be made the call returns without an error, and the script object stays
    // without a native texture.
    Texture2D* t = CreateObjectFromCode<Texture2D>();
    if (!t)
        return;
    if (!t->InitTexture(width, height, format, mipmap ? Texture2D::kMipmapMask : 0, 1, -1))
    {
        // The order matters: the raise leaves the function, and t is the one pointer held here to
        // the failed texture.
        DestroyObject(t);
        oe::RaiseOrvanException("%s", kInvalidTextureParameters);
    }
    // The stored value is the reverse of the flag: linear true stores 0, linear false stores 1.
    t->SetStoredColorSpaceNoDirty(linear ? 0 : 1);
    // The wrapper is attached last, after every failure path, so a script object is never tied to
    // a texture that has just been destroyed.
    if (self)
        AttachScriptingWrapper(self, t);
}

// ---- Texture3D

Texture3D& Texture3DOf(const ScriptObject* self) { return binding::NativeOf<Texture3D>(self); }

// The 3D counterpart of ReadableTexture2DOf. It takes a texture already looked up and returns
// nothing, so each caller has to make the check itself before touching the pixels.
void RequireReadable3D(const Texture3D& t)
{
    if (!t.IsReadable())
        oe::RaiseOrvanException(kNotReadable, t.GetName());
}

void Texture3D_Create(ScriptObject* self, int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap)
{
    // Follows the same order as Texture2D_Create: make the object, initialise it, destroy it
    // before raising on failure, and attach the wrapper once nothing can fail any more.
    Texture3D* t = CreateObjectFromCode<Texture3D>();
    if (!t)
        return;
    if (!t->Init(width, height, depth, format, mipmap))
    {
        DestroyObject(t);
        oe::RaiseOrvanException("%s", kInvalidTextureParameters);
    }
    if (self)
        AttachScriptingWrapper(self, t);
}

void Texture3D_SetPixels(const ScriptObject* self, const ArrayBase* colors, int32_t mip)
{
    Texture3D& t = Texture3DOf(self);
    // The readable check comes before the null test, so a null array given to an unreadable
    // texture is reported as the texture's error.
    RequireReadable3D(t);
    if (!colors)
        oe::RaiseArgumentNullException("colors");
    // The length counts whole colours, not floats. The cast needs the script's colour elements to
    // have the layout of ColorRGBAf, and ArrayBase gives nothing here to check that with.
    t.SetPixels(size_t(colors->Length()), static_cast<const ColorRGBAf*>(colors->Data()), mip);
}

void Texture3D_Apply(const ScriptObject* self, bool updateMipmaps, bool makeNoLongerReadable)
{
    Texture3D& t = Texture3DOf(self);
    // Apply needs the pixel memory too, so a texture that has lost it raises here instead of
    // reaching the upload.
    RequireReadable3D(t);
    t.Apply(updateMipmaps, makeNoLongerReadable);
}

// The mip count and the format are not pixel data, so they are answered for textures that are not
// readable as well.
int32_t Texture2D_MipmapCount(const ScriptObject* self) { return Texture2DOf(self).CountDataMipmaps(); }
int32_t Texture2D_Format(const ScriptObject* self) { return Texture2DOf(self).GetCurrentFormat(); }

void Texture2D_SetPixel(const ScriptObject* self, int32_t x, int32_t y, const oe::Color* c)
{
    Texture2D& t = ReadableTexture2DOf(self);
    if (!c)
        oe::RaiseArgumentNullException("color");
    // The coordinates are passed on as given; what happens to one outside the texture is decided
    // by SetPixel, not here.
    t.SetPixel(0, x, y, ColorRGBAf(c->r, c->g, c->b, c->a));
}

oe::Color Texture2D_GetPixel(const ScriptObject* self, int32_t x, int32_t y)
{
    // The texel itself: a bilinear read at its centre would mix it with its right and upper neighbours.
    const ColorRGBAf c = ReadableTexture2DOf(self).GetPixel(0, x, y);
    return oe::Color(c.r, c.g, c.b, c.a);
}

void Texture2D_GetPixelBilinear(const ScriptObject* self, float u, float v, oe::Color* out)
{
    // The read comes before the test of out, so an unreadable texture raises even when the caller
    // wants no result.
    const ColorRGBAf c = ReadableTexture2DOf(self).GetPixelBilinear(0, u, v);
    if (out)
        *out = oe::Color(c.r, c.g, c.b, c.a);
}

void Texture2D_SetPixels(const ScriptObject* self, int32_t x, int32_t y, int32_t w, int32_t h, const ArrayBase* colors, int32_t mip)
{
    Texture2D& t = ReadableTexture2DOf(self);
    if (!colors)
        oe::RaiseArgumentNullException("colors");
    // The array's length travels with the rectangle because nothing here compares it with w * h;
    // the texture needs it to know how much it may read.
    t.SetPixels(x, y, w, h, size_t(colors->Length()), static_cast<const ColorRGBAf*>(colors->Data()), mip, 0);
}

void Texture2D_SetPixels32(const ScriptObject* self, const ArrayBase* colors, int32_t mip)
{
    Texture2D& t = ReadableTexture2DOf(self);
    if (!colors)
        oe::RaiseArgumentNullException("colors");
    // The 32-bit form has no rectangle and covers the whole level. A 256 by 64 texture gives 32 by
    // 8 at mip 3; at mip 7 the height would shift to 0 and is held at 1, giving 2 by 1.
    const int w = LevelSide(t.GetDataWidth(), mip), h = LevelSide(t.GetDataHeight(), mip);
    // SetPixels takes float colours, so the bytes are widened into a temporary copy first: 255
    // becomes 1.0 and 51 becomes 0.2. The copy has the length of the script's array, not of the
    // level.
    std::vector<ColorRGBAf> floats(size_t(colors->Length()));
    const ColorRGBA32* c = static_cast<const ColorRGBA32*>(colors->Data());
    for (size_t i = 0; i < floats.size(); ++i)
        floats[i] = ColorRGBAf(c[i].r / 255.0f, c[i].g / 255.0f, c[i].b / 255.0f, c[i].a / 255.0f);
    // The real number of colours is passed, not w * h, so a short array is seen as short by the
    // texture.
    t.SetPixels(0, 0, w, h, floats.size(), floats.data(), mip, 0);
}

Ref<ArrayBase> Texture2D_GetPixels(const ScriptObject* self, int32_t x, int32_t y, int32_t w, int32_t h, int32_t mip)
{
    Texture2D& t = ReadableTexture2DOf(self);
    // A rectangle the read accepts lies inside the level, so the level's area bounds
    // what is allocated before a too-large one is refused.
    const int64_t count = int64_t(std::max(w, 0)) * std::max(h, 0);
    // Both areas are computed in 64 bits. On a 64 by 32 level a request of 100000 by 100000 is
    // 10000000000 colours, past what 32 bits hold; the smaller value, 2048, is allocated and the
    // read then refuses the rectangle. A negative side counts as 0.
    const int64_t level = int64_t(LevelSide(t.GetDataWidth(), mip)) * LevelSide(t.GetDataHeight(), mip);
    Ref<oe::Array<oe::Color>> out = oe::New<oe::Array<oe::Color>>(int32_t(std::min(count, level)));
    // The array allocated above is dropped on refusal and a new one of length 0 returned, so
    // script code can tell a refused read from a rectangle of black pixels.
    if (!t.GetPixels(x, y, w, h, mip, static_cast<ColorRGBAf*>(out->Data()), 0))
        return oe::New<oe::Array<oe::Color>>(0);
    return out;
}

// A level the texture lacks is logged and answers null; a block-compressed level is at least
// one block on each side.
Ref<ArrayBase> Texture2D_GetPixels32(const ScriptObject* self, int32_t mip)
{
    Texture2D& t = ReadableTexture2DOf(self);
    const int levels = t.CountDataMipmaps();
    // This test also protects the shifts below: they use mip directly, without the clamp of
    // LevelSide, and a negative or very large shift would be undefined.
    if (mip < 0 || mip >= levels)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "GetPixels32 failed: invalid miplevel, must be between 0 and %d", levels);
        // Passing the instance ID ties the logged error to this texture. It is logged and not
        // raised, so the script goes on with a null array.
        ErrorStringObject(message, t.GetInstanceID());
        return nullptr;
    }
    // The floor of 1 keeps a side from reaching 0 in formats that report no block size.
    const int block = std::max(GetTextureFormatBlockSize(t.GetCurrentFormat()), 1);
    // A 16 by 16 texture with blocks of 4 has sides of 2 at mip 3; each is raised to 4, so the
    // array holds 16 colours, one whole decoded block.
    const int w = std::max(t.GetDataWidth() >> mip, block), h = std::max(t.GetDataHeight() >> mip, block);
    Ref<oe::Array<oe::Color32>> out = oe::New<oe::Array<oe::Color32>>(w * h);
    // The capacity is passed with the pointer so the decoder knows where the array ends. A refusal
    // gives an empty array, while the bad level above gives null.
    if (!t.GetPixels32(mip, static_cast<ColorRGBA32*>(out->Data()), size_t(w) * h))
        return oe::New<oe::Array<oe::Color32>>(0);
    return out;
}

void Texture2D_Apply(const ScriptObject* self, bool updateMipmaps, bool makeNoLongerReadable)
{
    ReadableTexture2DOf(self).Apply(updateMipmaps, makeNoLongerReadable);
}

bool Texture2D_Resize(const ScriptObject* self, int32_t w, int32_t h, int32_t format, bool mips) { return Texture2DOf(self).Resize(w, h, format, mips); }

bool Texture2D_ResizeWH(const ScriptObject* self, int32_t w, int32_t h)
{
    Texture2D& t = ReadableTexture2DOf(self);
    // The short form keeps what the texture already has: its current format, and a mip chain if
    // its creation flags asked for one.
    return t.Resize(w, h, t.GetCurrentFormat(), (t.GetCreationFlags() & Texture2D::kMipmapMask) != 0);
}

void Texture2D_Compress(const ScriptObject* self, bool highQuality) { Texture2DOf(self).Compress(highQuality); }

void Texture2D_ReadPixels(const ScriptObject* self, const oe::Rect* source, int32_t destX, int32_t destY, bool recalculateMipMaps)
{
    Texture2D& t = ReadableTexture2DOf(self);
    // The checks run in a fixed order: readable texture, permission to read the screen, then the
    // rectangle. A null rectangle is therefore reported last.
    if (!IsScreenReadAllowed())
        oe::RaiseSecurityException(
            "Reading from the screen is not allowed when you have used a downloaded texture without proper crossdomain.xml authorization");
    if (!source)
        oe::RaiseArgumentNullException("source");
    // Render targets of this device have their origin at the bottom, as texture rows do: no flip.
    t.ReadPixels(0, int(source->x), int(source->y), int(source->width), int(source->height), destX, destY, false, recalculateMipMaps);
}

void Texture2D_LoadRawTextureData(const ScriptObject* self, const ArrayBase* data)
{
    Texture2D& t = ReadableTexture2DOf(self);
    // Null and empty arrays are logged, not raised, and the texture is left as it was.
    if (!data || data->Length() == 0)
    {
        ErrorStringObject("No texture data provided to LoadRawTextureData", t.GetInstanceID());
        return;
    }
    // The size a full load takes is worked out before the load. Without shared data it is 0, so no
    // array can count as too short below.
    const SharedTextureData* image = t.GetSharedTextureData();
    const size_t needed = image ? size_t(image->GetImageSize()) * size_t(image->GetImageCount()) : 0;
    // A failed load raises just when the array was too short. With 1024 bytes needed, 1000 bytes
    // raise the error; a load of 1024 bytes that fails for another reason returns without one.
    if (!t.LoadRawTextureData(static_cast<const uint8_t*>(data->Data()), size_t(data->Length())) && size_t(data->Length()) < needed)
        oe::RaiseOrvanException("LoadRawTextureData: not enough data provided (will result in overread).");
}

// All images and mip levels in the texture's own layout. Without pixel memory the array
// stays zero-filled, after an error when the texture is not readable.
Ref<ArrayBase> Texture2D_GetRawTextureData(const ScriptObject* self)
{
    // The plain lookup is used on purpose of the result: an unreadable texture must get this far
    // to receive its zero-filled array and a logged error in place of an exception.
    const Texture2D& t = Texture2DOf(self);
    const SharedTextureData* data = t.GetSharedTextureData();
    const size_t bytes = data ? size_t(data->GetImageSize()) * size_t(data->GetImageCount()) : 0;
    // Script arrays have a signed 32-bit length, so anything above 2147483647 bytes has to be
    // refused before the cast below, which would otherwise change the size.
    if (bytes > size_t(INT32_MAX))
        oe::RaiseOrvanException("Texture '%s' is too large to be copied into an array.", t.GetName());
    Ref<oe::Array<uint8_t>> out = oe::New<oe::Array<uint8_t>>(int32_t(bytes));
    // The last condition bounds the copy: the computed size must not exceed what the data block
    // holds.
    if (data && data->HasData() && bytes <= data->GetDataSize())
    {
        // memcpy may not be given a null pointer even for 0 bytes, and an empty texture or array
        // may have one.
        if (bytes > 0)
            std::memcpy(out->Data(), data->GetData(), bytes);
    }
    else if (!t.IsReadable())
        ErrorStringObject("Texture needs to be marked as Read/Write to be able to GetRawTextureData in player", t.GetInstanceID());
    return out;
}

Ref<ScriptObject> Texture2D_White() { return WrapperOfTexture(GetBuiltinWhiteTexture()); }
Ref<ScriptObject> Texture2D_Black() { return WrapperOfTexture(GetBuiltinBlackTexture()); }

// Block-compressed textures decode into their own format again.
bool Texture2D_LoadImage(const ScriptObject* self, const ArrayBase* data, bool markNonReadable)
{
    Texture2D& t = Texture2DOf(self);
    if (!data)
        oe::RaiseArgumentNullException("data");
    // The format is read before the load because the flag made from it is an input of LoadImage.
    const int format = t.GetCurrentFormat();
    const bool compress = format == 10 || format == 11 || format == 12;
    // Bytes that do not decode leave the placeholder, and script code learns of the failure.
    bool decoded = false;
    const bool loaded = LoadImage(t, static_cast<const uint8_t*>(data->Data()), size_t(data->Length()), compress, markNonReadable, &decoded);
    // The two results differ for bytes that cannot be decoded: the load can succeed by leaving the
    // placeholder while decoded stays false. Script code gets true when both hold.
    return loaded && decoded;
}

// Shared by both encoders: kind 0 is PNG and kind 1 is JPG, as the two callers below pass it. A
// failed encode answers null, not an empty array.
Ref<ArrayBase> Encode(const ScriptObject* self, int kind, int quality)
{
    // The encoded size is unknown until the encoder has run, so it writes into a temporary buffer.
    // The script array is then made to fit and filled by copy, and the buffer is freed on return.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!Texture2DOf(self).EncodeToImage(bytes, kind, quality))
        return nullptr;
    Ref<oe::Array<uint8_t>> out = oe::New<oe::Array<uint8_t>>(int32_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(out->Data(), bytes.data(), bytes.size());
    return out;
}
Ref<ArrayBase> Texture2D_EncodeToPNG(const ScriptObject* self)
{
    // Called for its check alone: it raises for an unreadable texture before any encoding starts,
    // and the returned reference is not needed. The quality of 0 passed next is a filler for PNG.
    ReadableTexture2DOf(self);
    return Encode(self, 0, 0);
}
Ref<ArrayBase> ImageConversion_EncodeToJPG(const ScriptObject* self, int32_t quality) { return Encode(self, 1, quality); }

// ---- RenderTexture

// The script sets the size, formats and sRGB mode next; no surface exists before first use.
void RenderTexture_Create(ScriptObject* self)
{
    RenderTexture* rt = static_cast<RenderTexture*>(ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (!rt)
        return;
    // The mark is set before the reset and the awake call, so both already see an object that came
    // from script code.
    rt->m_CreatedFromScript = true;
    rt->Reset();
    if (self)
        AttachScriptingWrapper(self, rt);
    // Awake runs after the wrapper is attached, so anything it does that needs the script object
    // finds it.
    rt->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

int32_t RenderTexture_Width(const ScriptObject* rt) { return RenderTextureOf(rt).GetWidth(); }
int32_t RenderTexture_Height(const ScriptObject* rt) { return RenderTextureOf(rt).GetHeight(); }
void RenderTexture_SetWidth(const ScriptObject* rt, int32_t v) { RenderTextureOf(rt).SetWidth(v); }
void RenderTexture_SetHeight(const ScriptObject* rt, int32_t v) { RenderTextureOf(rt).SetHeight(v); }
void RenderTexture_SetSRGBReadWrite(const ScriptObject* rt, bool sRGB) { RenderTextureOf(rt).SetSRGBReadWrite(sRGB); }
int32_t RenderTexture_Depth(const ScriptObject* self)
{
    // The read-back has three possible values: 0 for no depth, 16, and 24 for every other format.
    // It is derived from the stored format, so it need not equal the bits that were set.
    const int f = RenderTextureOf(self).GetDepthFormat();
    return f == kDepthFormatNone ? 0 : f == kDepthFormat16 ? 16 : 24;
}
void RenderTexture_SetDepth(const ScriptObject* self, int32_t bits) { RenderTextureOf(self).SetDepthFormat(DepthBufferFormatFromBits(bits)); }
int32_t RenderTexture_Format(const ScriptObject* self) { return RenderTextureOf(self).GetColorFormat(); }
void RenderTexture_SetFormat(const ScriptObject* self, int32_t f) { RenderTextureOf(self).SetColorFormat(f); }
int32_t RenderTexture_AntiAliasing(const ScriptObject* self) { return RenderTextureOf(self).GetAntiAliasing(); }
void RenderTexture_SetAntiAliasing(const ScriptObject* self, int32_t v) { RenderTextureOf(self).SetAntiAliasing(v); }
bool RenderTexture_UseMipMap(const ScriptObject* self) { return RenderTextureOf(self).GetMipMap(); }
void RenderTexture_SetUseMipMap(const ScriptObject* self, bool v) { RenderTextureOf(self).SetMipMap(v); }
bool RenderTexture_SRGB(const ScriptObject* self) { return RenderTextureOf(self).GetSRGBReadWrite(); }
// Registered as RenderTexture.Create, this makes the surfaces. RenderTexture_Create above makes
// the object and is registered as Internal_CreateRenderTexture.
bool RenderTexture_CreateSurfaces(const ScriptObject* self) { return RenderTextureOf(self).Create(); }
void RenderTexture_Release(const ScriptObject* self) { RenderTextureOf(self).ReleaseChecked(); }
bool RenderTexture_IsCreated(const ScriptObject* self) { return RenderTextureOf(self).IsCreated(); }
void RenderTexture_DiscardContents(const ScriptObject* self) { RenderTextureOf(self).DiscardContents(); }
void RenderTexture_MarkRestoreExpected(const ScriptObject* self) { RenderTextureOf(self).MarkRestoreExpected(); }

oe::RenderBuffer BufferOf(const ScriptObject* self, bool color)
{
    ::Object* native = binding::NativeOrNull(self);
    // A null script object, one without a native object, or one of another class gives a default
    // RenderBuffer instead of an error; the class test has to come before the cast.
    RenderTexture* rt = native && native->IsDerivedFrom(RenderTexture::kClassID) ? static_cast<RenderTexture*>(native) : nullptr;
    if (!rt)
        return oe::RenderBuffer();
    GfxRenderSurface* s = color ? rt->GetColorBuffer() : rt->GetDepthBuffer();
    // The buffer holds the texture's instance ID and the surface's address as a plain integer. It
    // keeps neither alive, which is why SurfaceOf looks both up again before the surface is used.
    return oe::RenderBuffer{rt->GetInstanceID(), reinterpret_cast<intptr_t>(s)};
}
void RenderTexture_ColorBuffer(const ScriptObject* self, oe::RenderBuffer* out)
{
    if (out)
        *out = BufferOf(self, true);
}
void RenderTexture_DepthBuffer(const ScriptObject* self, oe::RenderBuffer* out)
{
    if (out)
        *out = BufferOf(self, false);
}

Ref<ScriptObject> RenderTexture_Active() { return WrapperOfTexture(RenderTexture::GetActive(0)); }

void RenderTexture_SetActive(const ScriptObject* texture)
{
    ::Object* native = binding::NativeOrNull(texture);
    RenderTexture* rt = native && native->IsDerivedFrom(RenderTexture::kClassID) ? static_cast<RenderTexture*>(native) : nullptr;
    // Null and objects of another class both arrive as a null render texture, the same call as
    // Graphics_SetNullRT makes, so rendering goes back to the back buffer.
    RenderTexture::SetActive(rt, 0, -1, 0, 0);
}

Ref<ScriptObject> RenderTexture_GetTemporary(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t readWrite, int32_t antiAliasing)
{
    // The texture belongs to the pool: script code borrows it and hands it back through
    // RenderTexture_ReleaseTemporary.
    TempBufferManager& pool = GetTempBufferManager();
    // The depth arrives in bits and is converted as in RenderTexture_SetDepth. The VR usage is not
    // a script argument and is taken from the pool's default.
    RenderTexture* rt = pool.GetTempBuffer(width, height, DepthBufferFormatFromBits(depth), format, kTempBufferCreateOnDemand, readWrite,
                                           pool.GetDefaultVRUsage(), antiAliasing);
    return WrapperOfTexture(rt);
}

void RenderTexture_ReleaseTemporary(const ScriptObject* texture)
{
    ::Object* native = binding::NativeOrNull(texture);
    // An object of another class is turned into null, so the pool is never handed a pointer cast
    // to the wrong type.
    GetTempBufferManager().ReleaseTempBuffer(native && native->IsDerivedFrom(RenderTexture::kClassID) ? static_cast<RenderTexture*>(native) : nullptr);
}

// ---- Graphics

// A buffer's surface, when it still is one: the colour or depth surface of its render texture,
// or one of the back buffer's. A buffer kept past its texture's release or destruction (or made
// up by the script) names no surface, and is never dereferenced.
GfxRenderSurface* SurfaceOf(const oe::RenderBuffer& b)
{
    // An address of 0 is what a default RenderBuffer or a texture without a surface gives, so
    // there is nothing to look for.
    if (!b.m_BufferPtr)
        return nullptr;
    const intptr_t p = b.m_BufferPtr;
    // The texture is found by ID first, and its class is checked because the ID comes from script
    // code and may name some other object.
    if (Object* o = FindObjectByInstanceID(b.m_RenderTextureInstanceID); o && o->IsDerivedFrom(RenderTexture::kClassID))
    {
        RenderTexture* rt = static_cast<RenderTexture*>(o);
        // The stored address is compared with the texture's present surfaces, and the match
        // returned is the texture's own pointer. Either surface may match, so this does not tell a
        // colour buffer from a depth buffer.
        for (GfxRenderSurface* s : {rt->GetColorSurfaceHandle(), rt->GetDepthSurfaceHandle()})
            if (s && reinterpret_cast<intptr_t>(s) == p)
                return s;
    }
    // Back buffer surfaces are matched by address alone; the instance ID plays no part.
    if (IsGfxDevice())
        for (GfxRenderSurface* s : {GetGfxDevice().GetBackBufferColorSurface(), GetGfxDevice().GetBackBufferDepthSurface()})
            if (s && reinterpret_cast<intptr_t>(s) == p)
                return s;
    return nullptr;
}

void ValidateRenderTargets(int count, const oe::RenderBuffer* colors, const oe::RenderBuffer* depth)
{
    // The count is tested first because the checks below read colors[0].
    if (count == 0)
        oe::RaiseArgumentException("Graphics.SetRenderTarget called with empty (or null) color RenderBuffer array.");
    if (!depth || !SurfaceOf(*depth))
        oe::RaiseArgumentException("Graphics.SetRenderTarget called with bad depth RenderBuffer.");
    // The depth surface was found just above, so it can be followed here. Whether it belongs to
    // the screen is the value every colour surface has to agree with.
    const bool depthFromScreen = SurfaceOf(*depth)->backBuffer;
    // Eight is also the size of the arrays in SetScriptRenderTargets, which ignores further
    // entries, so they are not checked.
    for (int i = 0; i < count && i < 8; ++i)
    {
        GfxRenderSurface* s = SurfaceOf(colors[i]);
        if (!s)
            oe::RaiseArgumentException("Graphics.SetRenderTarget called with bad color RenderBuffer.");
        // The first pass compares colors[0] with itself and has already shown it to be non-null,
        // so later passes can follow it. With a render texture in slot 0 and the screen in slot 1,
        // slot 0 passes and slot 1 raises here.
        if (s->backBuffer != SurfaceOf(colors[0])->backBuffer)
            oe::RaiseArgumentException("Graphics.SetRenderTarget called with the color RenderBuffer array having both from-RT and from-Screen RenderBuffers.");
        // This and the next test cover the two mixed pairs; what is left is colour and depth both
        // from the screen or both from render textures.
        if (s->backBuffer && !depthFromScreen)
            oe::RaiseArgumentException("Graphics.SetRenderTarget called with color RenderBuffer from screen and depth RenderBuffer from RenderTexture");
        if (!s->backBuffer && depthFromScreen)
            oe::RaiseArgumentException("Graphics.SetRenderTarget called with depth RenderBuffer from screen and color RenderBuffer from RenderTexture");
    }
}

void Graphics_SetRTSimple(const oe::RenderBuffer* color, const oe::RenderBuffer* depth, int32_t mip, int32_t face, int32_t slice)
{
    // Must come before the validation, which follows the colour pointer without a test.
    if (!color || !depth)
        oe::RaiseArgumentNullException("buffer");
    ValidateRenderTargets(1, color, depth);
    // The setter takes arrays, so the surface needs a local whose address can stand as an array of
    // one; the ID's address inside the buffer is used the same way.
    GfxRenderSurface* const colorSurface = SurfaceOf(*color);
    SetScriptRenderTargetsWithActions(1, &color->m_RenderTextureInstanceID, &colorSurface, SurfaceOf(*depth), mip, face, slice);
}

void Graphics_SetNullRT() { RenderTexture::SetActive(nullptr, 0, -1, 0, 0); }

void Graphics_CopyTextureRegion(const ScriptObject* src, int32_t srcElement, int32_t srcMip, int32_t srcX, int32_t srcY, int32_t srcWidth,
                                int32_t srcHeight, const ScriptObject* dst, int32_t dstElement, int32_t dstMip, int32_t dstX, int32_t dstY)
{
    ::Object* s = binding::NativeOrNull(src);
    ::Object* d = binding::NativeOrNull(dst);
    // Anything that is not a texture is passed as null, and the elements, levels and region are
    // passed unchecked, so refusing bad input is left to CopyTexture.
    CopyTexture(s && s->IsDerivedFrom(Texture::kClassID) ? static_cast<Texture*>(s) : nullptr, srcElement, srcMip, srcX, srcY, srcWidth, srcHeight,
                d && d->IsDerivedFrom(Texture::kClassID) ? static_cast<Texture*>(d) : nullptr, dstElement, dstMip, dstX, dstY);
}
} // namespace

void SetScriptRenderTargets(int count, const int32_t* textureIDs, GfxRenderSurface* const* colors, GfxRenderSurface* depth, int mip, int face,
                            int slice, const uint8_t* colorLoad, const uint8_t* colorStore, const uint8_t* depthLoad, const uint8_t* depthStore)
{
    // Without render-to-texture support the count becomes 0, which leads to the back buffer below.
    // The cap of 8 keeps the loop inside the two local arrays.
    count = GetGfxDeviceCaps().hasRenderToTexture ? std::min(count, 8) : 0;
    RenderTexture* textures[8] = {};
    GfxRenderSurface* surfaces[8] = {};
    for (int i = 0; i < count; ++i)
    {
        Object* o = FindObjectByInstanceID(textureIDs[i]);
        // An ID that no longer names a render texture leaves null in its slot instead of a stale
        // pointer.
        textures[i] = o && o->IsDerivedFrom(RenderTexture::kClassID) ? static_cast<RenderTexture*>(o) : nullptr;
        surfaces[i] = colors[i];
    }
    // Slot 0 alone decides. With three targets and no texture in slot 0, the back buffer is set
    // even if slots 1 and 2 are good; the depth surface, mip, face, slice and actions are then
    // ignored.
    if (count == 0 || !textures[0] || !surfaces[0] || surfaces[0]->backBuffer)
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        return;
    }
    RenderTexture::SetActive(count, surfaces, depth, textures, mip, face, slice, 0, colorLoad, colorStore, depthLoad, depthStore);
}

void SetScriptRenderTargetsWithActions(int count, const int32_t* textureIDs, GfxRenderSurface* const* colors, GfxRenderSurface* depth, int mip, int face,
                                       int slice)
{
    // Each surface's pending actions are used once.
    uint8_t load[8] = {}, store[8] = {};
    // The local arrays hold 8 entries, so the loop is capped here. The full count is still passed
    // on, and SetScriptRenderTargets caps it again.
    const int n = std::min(count, 8);
    for (int i = 0; i < n; ++i)
        if (colors[i])
        {
            // The actions are copied out before they are cleared. A surface listed twice gives its
            // actions to the first slot and 0 to the second; a null slot keeps 0.
            load[i] = colors[i]->loadAction;
            store[i] = colors[i]->storeAction;
            colors[i]->loadAction = colors[i]->storeAction = 0;
        }
    uint8_t depthLoad = 0, depthStore = 0;
    // Depth follows the same take-and-clear rule. The clearing happens before the targets are set,
    // so the actions are used up even when the call ends at the back buffer.
    if (depth)
    {
        depthLoad = depth->loadAction;
        depthStore = depth->storeAction;
        depth->loadAction = depth->storeAction = 0;
    }
    SetScriptRenderTargets(count, textureIDs, colors, depth, mip, face, slice, load, store, &depthLoad, &depthStore);
}

void RegisterTextureBindings()
{
    // The unqualified name is found through the argument: each of these function types mentions a
    // type of OrvanEngine, such as ScriptObject, which makes the compiler search that namespace.
    RegisterInternalCall("OrvanEngine.Texture::Internal_GetWidth", &Texture_Width);
    RegisterInternalCall("OrvanEngine.Texture::Internal_GetHeight", &Texture_Height);
    RegisterInternalCall("OrvanEngine.Texture::get_filterMode", &Texture_FilterMode);
    RegisterInternalCall("OrvanEngine.Texture::set_filterMode", &Texture_SetFilterMode);
    RegisterInternalCall("OrvanEngine.Texture::get_wrapMode", &Texture_WrapMode);
    RegisterInternalCall("OrvanEngine.Texture::set_wrapMode", &Texture_SetWrapMode);
    RegisterInternalCall("OrvanEngine.Texture::get_anisoLevel", &Texture_AnisoLevel);
    RegisterInternalCall("OrvanEngine.Texture::set_anisoLevel", &Texture_SetAnisoLevel);
    RegisterInternalCall("OrvanEngine.Texture::INTERNAL_get_texelSize", &Texture_TexelSize);
    RegisterInternalCall("OrvanEngine.Texture::GetNativeTextureID", &Texture_NativeID);
    RegisterInternalCall("OrvanEngine.Texture2D::Internal_Create", &Texture2D_Create);
    RegisterInternalCall("OrvanEngine.Texture2D::get_mipmapCount", &Texture2D_MipmapCount);
    RegisterInternalCall("OrvanEngine.Texture2D::get_format", &Texture2D_Format);
    RegisterInternalCall("OrvanEngine.Texture2D::INTERNAL_CALL_SetPixel", &Texture2D_SetPixel);
    RegisterInternalCall("OrvanEngine.Texture2D::GetPixel", &Texture2D_GetPixel);
    RegisterInternalCall("OrvanEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear", &Texture2D_GetPixelBilinear);
    RegisterInternalCall("OrvanEngine.Texture2D::SetPixels", &Texture2D_SetPixels);
    RegisterInternalCall("OrvanEngine.Texture2D::SetPixels32", &Texture2D_SetPixels32);
    RegisterInternalCall("OrvanEngine.Texture2D::GetPixels", &Texture2D_GetPixels);
    RegisterInternalCall("OrvanEngine.Texture2D::GetPixels32", &Texture2D_GetPixels32);
    RegisterInternalCall("OrvanEngine.Texture2D::Apply", &Texture2D_Apply);
    RegisterInternalCall("OrvanEngine.Texture2D::Resize", &Texture2D_Resize);
    RegisterInternalCall("OrvanEngine.Texture2D::Internal_ResizeWH", &Texture2D_ResizeWH);
    RegisterInternalCall("OrvanEngine.Texture2D::INTERNAL_CALL_Compress", &Texture2D_Compress);
    RegisterInternalCall("OrvanEngine.Texture2D::INTERNAL_CALL_ReadPixels", &Texture2D_ReadPixels);
    RegisterInternalCall("OrvanEngine.Texture2D::GetRawTextureData", &Texture2D_GetRawTextureData);
    RegisterInternalCall("OrvanEngine.Texture2D::LoadRawTextureData_ImplArray", &Texture2D_LoadRawTextureData);
    RegisterInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &Texture2D_White);
    RegisterInternalCall("OrvanEngine.Texture2D::get_blackTexture", &Texture2D_Black);
    RegisterInternalCall("OrvanEngine.Texture2D::LoadImage", &Texture2D_LoadImage);
    RegisterInternalCall("OrvanEngine.Texture2D::EncodeToPNG", &Texture2D_EncodeToPNG);
    RegisterInternalCall("OrvanEngine.ImageConversion::EncodeToJPG", &ImageConversion_EncodeToJPG);
    // The Texture3D calls are registered here as well, between the image encoders and the render
    // textures.
    RegisterInternalCall("OrvanEngine.Texture3D::Internal_Create", &Texture3D_Create);
    RegisterInternalCall("OrvanEngine.Texture3D::SetPixels", &Texture3D_SetPixels);
    RegisterInternalCall("OrvanEngine.Texture3D::Apply", &Texture3D_Apply);
    RegisterInternalCall("OrvanEngine.RenderTexture::Internal_CreateRenderTexture", &RenderTexture_Create);
    RegisterInternalCall("OrvanEngine.RenderTexture::Internal_SetWidth", &RenderTexture_SetWidth);
    RegisterInternalCall("OrvanEngine.RenderTexture::Internal_SetHeight", &RenderTexture_SetHeight);
    RegisterInternalCall("OrvanEngine.RenderTexture::Internal_GetWidth", &RenderTexture_Width);
    RegisterInternalCall("OrvanEngine.RenderTexture::Internal_GetHeight", &RenderTexture_Height);
    RegisterInternalCall("OrvanEngine.RenderTexture::Internal_SetSRGBReadWrite", &RenderTexture_SetSRGBReadWrite);
    RegisterInternalCall("OrvanEngine.RenderTexture::get_depth", &RenderTexture_Depth);
    RegisterInternalCall("OrvanEngine.RenderTexture::set_depth", &RenderTexture_SetDepth);
    RegisterInternalCall("OrvanEngine.RenderTexture::get_format", &RenderTexture_Format);
    RegisterInternalCall("OrvanEngine.RenderTexture::set_format", &RenderTexture_SetFormat);
    RegisterInternalCall("OrvanEngine.RenderTexture::get_antiAliasing", &RenderTexture_AntiAliasing);
    RegisterInternalCall("OrvanEngine.RenderTexture::set_antiAliasing", &RenderTexture_SetAntiAliasing);
    RegisterInternalCall("OrvanEngine.RenderTexture::get_useMipMap", &RenderTexture_UseMipMap);
    RegisterInternalCall("OrvanEngine.RenderTexture::set_useMipMap", &RenderTexture_SetUseMipMap);
    RegisterInternalCall("OrvanEngine.RenderTexture::get_sRGB", &RenderTexture_SRGB);
    RegisterInternalCall("OrvanEngine.RenderTexture::Create", &RenderTexture_CreateSurfaces);
    RegisterInternalCall("OrvanEngine.RenderTexture::INTERNAL_CALL_Release", &RenderTexture_Release);
    RegisterInternalCall("OrvanEngine.RenderTexture::IsCreated", &RenderTexture_IsCreated);
    RegisterInternalCall("OrvanEngine.RenderTexture::INTERNAL_CALL_DiscardContents", &RenderTexture_DiscardContents);
    RegisterInternalCall("OrvanEngine.RenderTexture::INTERNAL_CALL_MarkRestoreExpected", &RenderTexture_MarkRestoreExpected);
    RegisterInternalCall("OrvanEngine.RenderTexture::GetColorBuffer", &RenderTexture_ColorBuffer);
    RegisterInternalCall("OrvanEngine.RenderTexture::GetDepthBuffer", &RenderTexture_DepthBuffer);
    RegisterInternalCall("OrvanEngine.RenderTexture::get_active", &RenderTexture_Active);
    RegisterInternalCall("OrvanEngine.RenderTexture::set_active", &RenderTexture_SetActive);
    RegisterInternalCall("OrvanEngine.RenderTexture::GetTemporary", &RenderTexture_GetTemporary);
    RegisterInternalCall("OrvanEngine.RenderTexture::ReleaseTemporary", &RenderTexture_ReleaseTemporary);
    RegisterInternalCall("OrvanEngine.Graphics::Internal_SetRTSimple", &Graphics_SetRTSimple);
    // The namespace is written out because Graphics_SetNullRT takes and returns nothing: its type
    // names no OrvanEngine type, so the unqualified call used on the other lines would not be
    // found.
    oe::RegisterInternalCall("OrvanEngine.Graphics::Internal_SetNullRT", &Graphics_SetNullRT);
    RegisterInternalCall("OrvanEngine.Graphics::CopyTexture_Region", &Graphics_CopyTextureRegion);
}

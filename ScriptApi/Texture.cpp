/*
 * Forwards texture, render texture and render-target calls to engine functions that are looked up
 * by signature text. A method typically keeps one static InternalCall, passes the raw object
 * pointer first, sends enums as int32_t and arrays as plain pointers, then casts the answer back
 * to its script type. Public constructors set the script class and then have the engine create its
 * side, while the ForNative wrappers do neither. RegisterTextureClasses ties those wrappers to
 * their classes, so that objects for textures the engine made can be built without creating
 * another texture.
 */
#include "ScriptApi/Texture.h"

#include <algorithm>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
namespace
{
// The cast is not checked at run time, so T has to agree with the type that the called engine
// function returns. A null pointer stays null through the cast.
template <class T>
Ref<T> As(const Ref<ScriptObject>& o)
{
    return Ref<T>(static_cast<T*>(o.Get()));
}
// Changes only the static type of the array and converts no elements: T must be the element type
// the engine really filled in, such as Color32 for GetPixels32 and uint8_t for the byte results.
template <class T>
Ref<Array<T>> ArrayAs(const Ref<ArrayBase>& a)
{
    return Ref<Array<T>>(static_cast<Array<T>*>(a.Get()));
}
} // namespace

// Declares a function-local static named ic, built when control first reaches it and reused on
// later calls. The name has to be a string literal, because it is joined to the prefix at compile
// time: "Texture::get_filterMode()" becomes "OrvanEngine.Texture::get_filterMode()". The
// parentheses around sig let a parameter list with commas pass as one macro argument and then form
// the function type. Nothing in the macro compares that type with the text, so the two must be
// changed together.
#define TEXTURE_IC(ret, name, sig) static InternalCall<ret sig> ic{"OrvanEngine." name}

// ---------------------------------------------------------------- Texture

int32_t Texture::get_width() const
{
    TEXTURE_IC(int32_t, "Texture::Internal_GetWidth(OrvanEngine.Texture)", (const ScriptObject*));
    return ic(this);
}
int32_t Texture::get_height() const
{
    TEXTURE_IC(int32_t, "Texture::Internal_GetHeight(OrvanEngine.Texture)", (const ScriptObject*));
    return ic(this);
}
// The argument is ignored, so even setting the present width raises. RenderTexture overrides this
// and the height setter, because its size can be set.
void Texture::set_width(int32_t) { RaiseScriptException(nullptr, "System", "Exception", "A texture's size cannot be changed; make a new texture instead."); }
void Texture::set_height(int32_t) { RaiseScriptException(nullptr, "System", "Exception", "A texture's size cannot be changed; make a new texture instead."); }
FilterMode Texture::get_filterMode() const
{
    TEXTURE_IC(int32_t, "Texture::get_filterMode()", (const ScriptObject*));
    // The enum has int32_t as its underlying type, so the cast keeps the engine's number as it is;
    // a number without a named enumerator would pass through unchanged.
    return FilterMode(ic(this));
}
void Texture::set_filterMode(FilterMode mode)
{
    TEXTURE_IC(void, "Texture::set_filterMode(OrvanEngine.FilterMode)", (const ScriptObject*, int32_t));
    ic(this, int32_t(mode));
}
TextureWrapMode Texture::get_wrapMode() const
{
    TEXTURE_IC(int32_t, "Texture::get_wrapMode()", (const ScriptObject*));
    return TextureWrapMode(ic(this));
}
void Texture::set_wrapMode(TextureWrapMode mode)
{
    TEXTURE_IC(void, "Texture::set_wrapMode(OrvanEngine.TextureWrapMode)", (const ScriptObject*, int32_t));
    ic(this, int32_t(mode));
}
int32_t Texture::get_anisoLevel() const
{
    TEXTURE_IC(int32_t, "Texture::get_anisoLevel()", (const ScriptObject*));
    return ic(this);
}
void Texture::set_anisoLevel(int32_t level)
{
    TEXTURE_IC(void, "Texture::set_anisoLevel(System.Int32)", (const ScriptObject*, int32_t));
    ic(this, level);
}
Vector2 Texture::get_texelSize() const
{
    // The text has a Vector2& parameter, so the value comes back through a pointer instead of as a
    // return value. The local is value-initialised before the call and copied out after it.
    TEXTURE_IC(void, "Texture::INTERNAL_get_texelSize(OrvanEngine.Vector2&)", (const ScriptObject*, Vector2*));
    Vector2 out{};
    ic(this, &out);
    return out;
}
int32_t Texture::GetNativeTextureID() const
{
    TEXTURE_IC(int32_t, "Texture::GetNativeTextureID()", (const ScriptObject*));
    return ic(this);
}

// ---------------------------------------------------------------- Texture2D

namespace
{
// Shared last step of the Texture2D constructors. The final 0 fills the System.IntPtr parameter,
// and no constructor offers a way to pass another value.
void CreateTexture2D(Texture2D* self, int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear)
{
    static InternalCall<void(ScriptObject*, int32_t, int32_t, int32_t, bool, bool, intptr_t)> ic{
        "OrvanEngine.Texture2D::Internal_Create(OrvanEngine.Texture2D,System.Int32,System.Int32,OrvanEngine.TextureFormat,System.Boolean,System.Boolean,"
        "System.IntPtr)"};
    ic(self, width, height, int32_t(format), mipmap, linear, 0);
}
} // namespace

// Fills in ARGB32, mipmaps on and linear off. The shorter constructors delegate, so the class is
// set and the engine texture created just once, in the longest one.
Texture2D::Texture2D(int32_t width, int32_t height) : Texture2D(width, height, TextureFormat::ARGB32, true, false) {}
Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap) : Texture2D(width, height, format, mipmap, false) {}
Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear)
{
    // Comes before the creation call, so that the engine receives an object which already has its
    // script class.
    SetScriptClassInternal(ScriptClassOf<Texture2D>());
    CreateTexture2D(this, width, height, format, mipmap, linear);
}

// Follows the same order as Texture2D, class first and creation second, but the engine entry takes
// a depth and has neither a linear flag nor an IntPtr slot.
Texture3D::Texture3D(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipmap)
{
    SetScriptClassInternal(ScriptClassOf<Texture3D>());
    static InternalCall<void(ScriptObject*, int32_t, int32_t, int32_t, int32_t, bool)> ic{
        "OrvanEngine.Texture3D::Internal_Create(OrvanEngine.Texture3D,System.Int32,System.Int32,System.Int32,OrvanEngine.TextureFormat,System.Boolean)"};
    ic(this, width, height, depth, int32_t(format), mipmap);
}

void Texture3D::SetPixels(const Ref<Array<Color>>& colors, int32_t miplevel)
{
    TEXTURE_IC(void, "Texture3D::SetPixels(OrvanEngine.Color[],System.Int32)", (const ScriptObject*, const ArrayBase*, int32_t));
    // Array length and mip level go over as given; nothing is measured or clamped on this side.
    ic(this, colors.Get(), miplevel);
}

void Texture3D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    TEXTURE_IC(void, "Texture3D::Apply(System.Boolean,System.Boolean)", (const ScriptObject*, bool, bool));
    ic(this, updateMipmaps, makeNoLongerReadable);
}

int32_t Texture2D::get_mipmapCount() const
{
    TEXTURE_IC(int32_t, "Texture2D::get_mipmapCount()", (const ScriptObject*));
    return ic(this);
}
TextureFormat Texture2D::get_format() const
{
    TEXTURE_IC(int32_t, "Texture2D::get_format()", (const ScriptObject*));
    return TextureFormat(ic(this));
}
void Texture2D::SetPixel(int32_t x, int32_t y, Color color)
{
    // The text lists the texture as its first parameter, while the one in GetPixel leaves it out;
    // the C++ type starts with the object pointer in both cases. The colour is a reference in the
    // text, so the address of the by-value parameter is passed, which stays valid for the length
    // of the call.
    TEXTURE_IC(void, "Texture2D::INTERNAL_CALL_SetPixel(OrvanEngine.Texture2D,System.Int32,System.Int32,OrvanEngine.Color&)",
               (const ScriptObject*, int32_t, int32_t, const Color*));
    ic(this, x, y, &color);
}
Color Texture2D::GetPixel(int32_t x, int32_t y) const
{
    // This entry returns the Color directly, whereas GetPixelBilinear gets its result through an
    // out pointer. The C++ type has to follow whichever shape the text describes.
    TEXTURE_IC(Color, "Texture2D::GetPixel(System.Int32,System.Int32)", (const ScriptObject*, int32_t, int32_t));
    return ic(this, x, y);
}
Color Texture2D::GetPixelBilinear(float u, float v) const
{
    TEXTURE_IC(void, "Texture2D::INTERNAL_CALL_GetPixelBilinear(OrvanEngine.Texture2D,System.Single,System.Single,OrvanEngine.Color&)",
               (const ScriptObject*, float, float, Color*));
    Color out{};
    ic(this, u, v, &out);
    return out;
}
namespace
{
// A mip level's side: the shift count is taken modulo 32, as the script runtime shifts.
int32_t LevelSide(int32_t side, int32_t miplevel) { return std::max(side >> (miplevel & 31), 1); }
} // namespace

void Texture2D::SetPixels(const Ref<Array<Color>>& colors, int32_t miplevel)
{
    // Each side is halved once per level and never drops below 1. A 256 by 64 texture gives 32 by
    // 8 at level 3, and at level 7 it gives 2 by 1, since 64 >> 7 is 0 and is raised to 1. Level
    // -1 masks to a shift of 31, which gives 1 by 1, yet the unmasked level is what goes on to the
    // engine.
    const int32_t w = LevelSide(get_width(), miplevel), h = LevelSide(get_height(), miplevel);
    SetPixels(0, 0, w, h, colors, miplevel);
}
// Block sides count texels of the chosen level, not of level 0: the whole-level overload passes
// sides it has already reduced. The block and the array go over without being compared here.
void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, const Ref<Array<Color>>& colors, int32_t miplevel)
{
    TEXTURE_IC(void, "Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,OrvanEngine.Color[],System.Int32)",
               (const ScriptObject*, int32_t, int32_t, int32_t, int32_t, const ArrayBase*, int32_t));
    ic(this, x, y, blockWidth, blockHeight, colors.Get(), miplevel);
}
void Texture2D::SetPixels32(const Ref<Array<Color32>>& colors, int32_t miplevel)
{
    // Takes no block, so unlike SetPixels it needs no level sides worked out on this side.
    TEXTURE_IC(void, "Texture2D::SetPixels32(OrvanEngine.Color32[],System.Int32)", (const ScriptObject*, const ArrayBase*, int32_t));
    ic(this, colors.Get(), miplevel);
}
Ref<Array<Color>> Texture2D::GetPixels(int32_t miplevel) const
{
    // Uses the same side rule as SetPixels, so reading and writing a level cover the same block.
    // Odd halves round down: 100 by 50 at level 2 gives 25 by 12.
    const int32_t w = LevelSide(get_width(), miplevel), h = LevelSide(get_height(), miplevel);
    return GetPixels(0, 0, w, h, miplevel);
}
Ref<Array<Color>> Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t miplevel) const
{
    TEXTURE_IC(Ref<ArrayBase>, "Texture2D::GetPixels(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32)",
               (const ScriptObject*, int32_t, int32_t, int32_t, int32_t, int32_t));
    return ArrayAs<Color>(ic(this, x, y, blockWidth, blockHeight, miplevel));
}
Ref<Array<Color32>> Texture2D::GetPixels32(int32_t miplevel) const
{
    TEXTURE_IC(Ref<ArrayBase>, "Texture2D::GetPixels32(System.Int32)", (const ScriptObject*, int32_t));
    return ArrayAs<Color32>(ic(this, miplevel));
}
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    TEXTURE_IC(void, "Texture2D::Apply(System.Boolean,System.Boolean)", (const ScriptObject*, bool, bool));
    ic(this, updateMipmaps, makeNoLongerReadable);
}
bool Texture2D::Resize(int32_t width, int32_t height, TextureFormat format, bool hasMipMap)
{
    // The text spells out format and mipmap flag, so this overload and the two-argument one use
    // different engine entries; the shorter one sends neither value. Both hand the engine's bool
    // straight back, and it is up to the caller to look at it.
    TEXTURE_IC(bool, "Texture2D::Resize(System.Int32,System.Int32,OrvanEngine.TextureFormat,System.Boolean)",
               (const ScriptObject*, int32_t, int32_t, int32_t, bool));
    return ic(this, width, height, int32_t(format), hasMipMap);
}
bool Texture2D::Resize(int32_t width, int32_t height)
{
    TEXTURE_IC(bool, "Texture2D::Internal_ResizeWH(System.Int32,System.Int32)", (const ScriptObject*, int32_t, int32_t));
    return ic(this, width, height);
}
void Texture2D::Compress(bool highQuality)
{
    TEXTURE_IC(void, "Texture2D::INTERNAL_CALL_Compress(OrvanEngine.Texture2D,System.Boolean)", (const ScriptObject*, bool));
    ic(this, highQuality);
}
void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps)
{
    // The rectangle is a reference in the text, so the address of the local copy goes over and the
    // caller's Rect cannot be changed.
    TEXTURE_IC(void, "Texture2D::INTERNAL_CALL_ReadPixels(OrvanEngine.Texture2D,OrvanEngine.Rect&,System.Int32,System.Int32,System.Boolean)",
               (const ScriptObject*, const Rect*, int32_t, int32_t, bool));
    ic(this, &source, destX, destY, recalculateMipMaps);
}
bool Texture2D::LoadImage(const Ref<Array<uint8_t>>& data, bool markNonReadable)
{
    TEXTURE_IC(bool, "Texture2D::LoadImage(System.Byte[],System.Boolean)",
               (const ScriptObject*, const ArrayBase*, bool));
    // The result is the engine's own yes or no, and a false is not turned into an exception here.
    return ic(this, data.Get(), markNonReadable);
}
Ref<Array<uint8_t>> Texture2D::GetRawTextureData() const
{
    TEXTURE_IC(Ref<ArrayBase>, "Texture2D::GetRawTextureData()", (const ScriptObject*));
    return ArrayAs<uint8_t>(ic(this));
}
void Texture2D::LoadRawTextureData(const Ref<Array<uint8_t>>& data)
{
    TEXTURE_IC(void, "Texture2D::LoadRawTextureData_ImplArray(System.Byte[])", (const ScriptObject*, const ArrayBase*));
    ic(this, data.Get());
}
Ref<Array<uint8_t>> Texture2D::EncodeToPNG() const
{
    TEXTURE_IC(Ref<ArrayBase>, "Texture2D::EncodeToPNG()", (const ScriptObject*));
    return ArrayAs<uint8_t>(ic(this));
}
Ref<Array<uint8_t>> Texture2D::EncodeToJPG(int32_t quality) const
{
    // Looked up under ImageConversion, not Texture2D, so the texture is an explicit parameter in
    // the text. EncodeToPNG is found under Texture2D instead. The quality is passed on without
    // clamping.
    TEXTURE_IC(Ref<ArrayBase>, "ImageConversion::EncodeToJPG(OrvanEngine.Texture2D,System.Int32)", (const ScriptObject*, int32_t));
    return ArrayAs<uint8_t>(ic(this, quality));
}
Ref<Texture2D> Texture2D::get_whiteTexture()
{
    // A static property: the parameter list is empty and no object pointer is sent.
    TEXTURE_IC(Ref<ScriptObject>, "Texture2D::get_whiteTexture()", ());
    return As<Texture2D>(ic());
}
Ref<Texture2D> Texture2D::get_blackTexture()
{
    TEXTURE_IC(Ref<ScriptObject>, "Texture2D::get_blackTexture()", ());
    return As<Texture2D>(ic());
}

// ---------------------------------------------------------------- RenderTexture

RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth) : RenderTexture(width, height, depth, RenderTextureFormat::Default) {}
// Builds the texture in steps: script class, bare engine object, size, depth and format, and last
// the sRGB flag. The creation call carries no sizes, so the setters after it have to supply them.
RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format, RenderTextureReadWrite readWrite)
{
    SetScriptClassInternal(ScriptClassOf<RenderTexture>());
    static InternalCall<void(ScriptObject*)> create{"OrvanEngine.RenderTexture::Internal_CreateRenderTexture(OrvanEngine.RenderTexture)"};
    create(this);
    // No surface exists yet, so every setter takes its value.
    set_width(width);
    // Inside this constructor the virtual size setters resolve to RenderTexture's own versions,
    // not to the base ones that raise.
    set_height(height);
    set_depth(depth);
    set_format(format);
    // Only the default read-write follows the project's colour space.
    const bool sRGB = readWrite == RenderTextureReadWrite::sRGB ||
                      (readWrite == RenderTextureReadWrite::Default && QualitySettings::get_activeColorSpace() == ColorSpace::Linear);
    // With sRGB the flag is true in either colour space and with Linear it is false. Default gives
    // true when the active space is Linear and false otherwise, and it is the only mode that asks
    // QualitySettings at all. The class has no public setter for this flag, so the engine entry is
    // called directly.
    static InternalCall<void(const ScriptObject*, bool)> srgb{"OrvanEngine.RenderTexture::Internal_SetSRGBReadWrite(OrvanEngine.RenderTexture,System.Boolean)"};
    srgb(this, sRGB);
}

// Generates a getter and setter pair whose engine names are made from the method names: get_depth
// looks up "OrvanEngine.RenderTexture::get_depth()". Renaming a method here therefore also changes
// the text it is looked up by.
#define RT_INT_PROPERTY(getter, setter, name)                                                              \
    int32_t RenderTexture::getter() const                                                                  \
    {                                                                                                      \
        TEXTURE_IC(int32_t, "RenderTexture::" #getter "()", (const ScriptObject*));                        \
        return ic(this);                                                                                   \
    }                                                                                                      \
    void RenderTexture::setter(int32_t value)                                                              \
    {                                                                                                      \
        TEXTURE_IC(void, "RenderTexture::" #setter "(System.Int32)", (const ScriptObject*, int32_t));      \
        ic(this, value);                                                                                   \
    }
RT_INT_PROPERTY(get_depth, set_depth, depth)
RT_INT_PROPERTY(get_antiAliasing, set_antiAliasing, antiAliasing)
#undef RT_INT_PROPERTY

int32_t RenderTexture::get_width() const
{
    // A separate entry from the one the base class uses. Because the method is virtual, code that
    // holds a plain Texture reference still reaches this one.
    TEXTURE_IC(int32_t, "RenderTexture::Internal_GetWidth(OrvanEngine.RenderTexture)", (const ScriptObject*));
    return ic(this);
}
int32_t RenderTexture::get_height() const
{
    TEXTURE_IC(int32_t, "RenderTexture::Internal_GetHeight(OrvanEngine.RenderTexture)", (const ScriptObject*));
    return ic(this);
}
// Replaces the base setter that raises, so a size can be set through a Texture reference when the
// object is a render texture.
void RenderTexture::set_width(int32_t width)
{
    TEXTURE_IC(void, "RenderTexture::Internal_SetWidth(OrvanEngine.RenderTexture,System.Int32)", (const ScriptObject*, int32_t));
    ic(this, width);
}
void RenderTexture::set_height(int32_t height)
{
    TEXTURE_IC(void, "RenderTexture::Internal_SetHeight(OrvanEngine.RenderTexture,System.Int32)", (const ScriptObject*, int32_t));
    ic(this, height);
}
RenderTextureFormat RenderTexture::get_format() const
{
    TEXTURE_IC(int32_t, "RenderTexture::get_format()", (const ScriptObject*));
    return RenderTextureFormat(ic(this));
}
void RenderTexture::set_format(RenderTextureFormat format)
{
    TEXTURE_IC(void, "RenderTexture::set_format(OrvanEngine.RenderTextureFormat)", (const ScriptObject*, int32_t));
    ic(this, int32_t(format));
}
bool RenderTexture::get_useMipMap() const
{
    TEXTURE_IC(bool, "RenderTexture::get_useMipMap()", (const ScriptObject*));
    return ic(this);
}
void RenderTexture::set_useMipMap(bool mipMap)
{
    TEXTURE_IC(void, "RenderTexture::set_useMipMap(System.Boolean)", (const ScriptObject*, bool));
    ic(this, mipMap);
}
bool RenderTexture::get_sRGB() const
{
    TEXTURE_IC(bool, "RenderTexture::get_sRGB()", (const ScriptObject*));
    return ic(this);
}
bool RenderTexture::Create()
{
    TEXTURE_IC(bool, "RenderTexture::Create()", (const ScriptObject*));
    return ic(this);
}
void RenderTexture::ReleaseTexture()
{
    // Only the engine's release is called; the reference count of this script object is not
    // touched, so existing references stay valid.
    TEXTURE_IC(void, "RenderTexture::INTERNAL_CALL_Release(OrvanEngine.RenderTexture)", (const ScriptObject*));
    ic(this);
}
bool RenderTexture::IsCreated() const
{
    TEXTURE_IC(bool, "RenderTexture::IsCreated()", (const ScriptObject*));
    return ic(this);
}
void RenderTexture::DiscardContents()
{
    TEXTURE_IC(void, "RenderTexture::INTERNAL_CALL_DiscardContents(OrvanEngine.RenderTexture)", (const ScriptObject*));
    ic(this);
}
void RenderTexture::MarkRestoreExpected()
{
    TEXTURE_IC(void, "RenderTexture::INTERNAL_CALL_MarkRestoreExpected(OrvanEngine.RenderTexture)", (const ScriptObject*));
    ic(this);
}
RenderBuffer RenderTexture::get_colorBuffer()
{
    // The engine fills the struct through the pointer. Until then it holds its field defaults,
    // instance ID 0 and buffer pointer 0.
    TEXTURE_IC(void, "RenderTexture::GetColorBuffer(OrvanEngine.RenderBuffer&)", (const ScriptObject*, RenderBuffer*));
    RenderBuffer out{};
    ic(this, &out);
    return out;
}
RenderBuffer RenderTexture::get_depthBuffer()
{
    TEXTURE_IC(void, "RenderTexture::GetDepthBuffer(OrvanEngine.RenderBuffer&)", (const ScriptObject*, RenderBuffer*));
    RenderBuffer out{};
    ic(this, &out);
    return out;
}
Ref<RenderTexture> RenderTexture::get_active()
{
    TEXTURE_IC(Ref<ScriptObject>, "RenderTexture::get_active()", ());
    return As<RenderTexture>(ic());
}
void RenderTexture::set_active(const Ref<RenderTexture>& texture)
{
    TEXTURE_IC(void, "RenderTexture::set_active(OrvanEngine.RenderTexture)", (const ScriptObject*));
    // A null reference is not filtered out; its null pointer goes to the engine as the argument.
    ic(texture.Get());
}
Ref<RenderTexture> RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format,
                                               RenderTextureReadWrite readWrite, int32_t antiAliasing)
{
    // The two enums travel as int32_t, which makes six plain integers in a row. The compiler
    // cannot notice a swapped pair, so their order has to match the text.
    TEXTURE_IC(Ref<ScriptObject>,
               "RenderTexture::GetTemporary(System.Int32,System.Int32,System.Int32,OrvanEngine.RenderTextureFormat,OrvanEngine.RenderTextureReadWrite,"
               "System.Int32)",
               (int32_t, int32_t, int32_t, int32_t, int32_t, int32_t));
    return As<RenderTexture>(ic(width, height, depthBuffer, int32_t(format), int32_t(readWrite), antiAliasing));
}
void RenderTexture::ReleaseTemporary(const Ref<RenderTexture>& temp)
{
    TEXTURE_IC(void, "RenderTexture::ReleaseTemporary(OrvanEngine.RenderTexture)", (const ScriptObject*));
    ic(temp.Get());
}

// ---------------------------------------------------------------- Graphics

void Graphics::SetRenderTarget(const Ref<RenderTexture>& rt, int32_t mipLevel, int32_t face, int32_t depthSlice)
{
    // A null texture has no buffers to ask for, so this case has its own engine entry. Mip level,
    // face and depth slice are dropped on this path.
    if (!rt)
    {
        TEXTURE_IC(void, "Graphics::Internal_SetNullRT()", ());
        ic();
        return;
    }
    // The RenderBuffer arguments select the other overload, so this does not call itself. Each
    // temporary Ref holds the texture until the whole call has finished. C++ does not fix which
    // buffer is fetched first, and neither fetch relies on the other here.
    SetRenderTarget(Ref<RenderTexture>(rt)->get_colorBuffer(), Ref<RenderTexture>(rt)->get_depthBuffer(), mipLevel, face, depthSlice);
}
void Graphics::SetRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer, int32_t mipLevel, int32_t face, int32_t depthSlice)
{
    // The two buffers are parameters by value whose addresses are passed for the reference slots
    // in the text. The cube face travels as a plain int32_t, so -1 goes over unchanged.
    TEXTURE_IC(void,
               "Graphics::Internal_SetRTSimple(OrvanEngine.RenderBuffer&,OrvanEngine.RenderBuffer&,System.Int32,OrvanEngine.CubemapFace,System.Int32)",
               (const RenderBuffer*, const RenderBuffer*, int32_t, int32_t, int32_t));
    ic(&colorBuffer, &depthBuffer, mipLevel, face, depthSlice);
}
void Graphics::CopyTexture(const Ref<Texture>& src, int32_t srcElement, int32_t srcMip, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                           const Ref<Texture>& dst, int32_t dstElement, int32_t dstMip, int32_t dstX, int32_t dstY)
{
    TEXTURE_IC(void,
               "Graphics::CopyTexture_Region(OrvanEngine.Texture,System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,"
               "OrvanEngine.Texture,System.Int32,System.Int32,System.Int32,System.Int32)",
               (const ScriptObject*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const ScriptObject*, int32_t, int32_t, int32_t, int32_t));
    // Source arguments come first, then destination ones. Width and height appear only once, with
    // the source, and the destination has just a corner. With this many neighbouring integers, a
    // changed order would still compile.
    ic(src.Get(), srcElement, srcMip, srcX, srcY, srcWidth, srcHeight, dst.Get(), dstElement, dstMip, dstX, dstY);
}

#undef TEXTURE_IC

namespace
{
// Wrappers for textures the engine made: no new native texture.
ScriptObject* CreateTexture2DWrapper() { return new Texture2D(Texture2D::ForNative{}); }
// The ForNative tag selects a constructor with an empty body, so neither the script class nor an
// engine texture is set up here. The result is a raw pointer, with no Ref taken in this function.
ScriptObject* CreateRenderTextureWrapper() { return new RenderTexture(RenderTexture::ForNative{}); }
ScriptObject* CreateTexture3DWrapper() { return new Texture3D(Texture3D::ForNative{}); }
} // namespace

// Registers Texture ahead of the three classes that name it as their base. Those three get a
// create function that builds an empty wrapper, while none is set here for Texture itself.
void RegisterTextureClasses(ScriptImageBuilder& img)
{
    img.Class<Texture>("OrvanEngine", "Texture").Base<Object>();
    img.Class<Texture2D>("OrvanEngine", "Texture2D").Base<Texture>().Get().create = &CreateTexture2DWrapper;
    img.Class<RenderTexture>("OrvanEngine", "RenderTexture").Base<Texture>().Get().create = &CreateRenderTextureWrapper;
    img.Class<Texture3D>("OrvanEngine", "Texture3D").Base<Texture>().Get().create = &CreateTexture3DWrapper;
    // Registered as a value type with no base, in line with its use above, where it is copied and
    // passed by address.
    img.ValueType<RenderBuffer>("OrvanEngine", "RenderBuffer");
    // Marked abstract and given no create function: the class declares only static methods, so no
    // instance is needed to call them.
    img.Class<Graphics>("OrvanEngine", "Graphics", kScriptClassAbstract);
}
} // namespace OrvanEngine

#include "Runtime/Graphics/Texture/BuiltinTextures.h"

#include "Runtime/Core/Math/SRGB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/VolumeTextures.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
    constexpr int kFormat16Bit = 9;   // one 16-bit channel
    constexpr uint32_t kHideAndDontSave = 61;

    bool g_Created = false;
    Texture2D* g_White = nullptr;
    Texture2D* g_Black = nullptr;
    Texture2D* g_Attenuation = nullptr;
    Texture2D* g_Halo = nullptr;
    Cubemap* g_BlackCube = nullptr;
    TextureID g_DefaultPerDimension[7] = {};
    DefaultTexEnv g_DefaultTexEnvs[7];
    uint32_t g_RandomState[4] = {0, 1, 0x6C078966u, 0x714ACB3Fu};

    uint32_t NextRandom()
    {
        uint32_t& x = g_RandomState[0];
        uint32_t& y = g_RandomState[1];
        uint32_t& z = g_RandomState[2];
        uint32_t& w = g_RandomState[3];
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    uint8_t RotationByte(float v) { return v < 0 ? 0 : v > 1 ? 255 : (uint8_t)(v * 255.0f + 0.5f); }

    template <class T>
    T* MakeObject(const char* name, int colorSpace)
    {
        T* t = CreateObjectFromCode<T>();
        t->SetHideFlags(kHideAndDontSave);
        t->SetName(name);
        t->SetStoredColorSpaceNoDirty(colorSpace);
        return t;
    }

    void Clamp(Texture& t)
    {
        t.GetSettings().m_WrapMode = kTexWrapClamp;
        t.ApplySettings();
    }

    // fill(texel, x, y, width, height) per texel, rows from the bottom of the image data.
    typedef std::function<void(uint8_t*, int, int, int, int)> FillFunc;

    Texture2D* Make2D(const char* name, int w, int h, int format, int colorSpace, bool mips, const FillFunc& fill)
    {
        Texture2D* t = MakeObject<Texture2D>(name, colorSpace);
        t->InitTexture(w, h, format, mips ? Texture2D::kMipmapMask : 0);
        t->GetSettings().m_Aniso = 0;
        // Straight into the block: the 16-bit lookup format has no per-pixel access.
        if (SharedTextureData* data = t->GetSharedTextureData(); data && data->HasData())
        {
            const int bpp = GetBytesFromTextureFormat(format);
            uint8_t* pixels = data->GetImageData(0, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    fill(pixels + ((size_t)y * w + x) * bpp, x, y, w, h);
        }
        t->Apply(mips, false);
        return t;
    }

    FillFunc Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        return [=](uint8_t* p, int, int, int, int) {
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = a;
        };
    }

    Cubemap* MakeCube(const char* name, uint8_t value)
    {
        Cubemap* c = MakeObject<Cubemap>(name, 1);
        c->InitTexture(1, 1, kTexFormatRGBA32, 0);
        if (SharedTextureData* data = c->GetSharedTextureData(); data && data->HasData())
            memset(data->GetData(), value, (size_t)data->GetImageSize() * 6);
        c->Apply(false, false);
        Clamp(*c);
        return c;
    }

    void Store16Or8(uint8_t* p, float v, bool sixteen)
    {
        if (sixteen)
        {
            const uint16_t s = (uint16_t)(v * 65535.0f + 0.5f);
            memcpy(p, &s, 2);
        }
        else
            *p = (uint8_t)(v * 255.0f + 0.5f);
    }

    float Attenuation(float t)
    {
        if (t > 1.0f)
            return 0.0f;
        float a = 1.0f / (1.0f + 25.0f * t);
        const float start = 0.8f * 0.8f;
        if (t >= start)
            a *= 1.0f - (t - start) / (1.0f - start);
        return a;
    }

    float NHxRoughness(int x, int y)
    {
        const float nh = std::pow(x / 255.0f, 0.25f);
        const float r = y / 63.5f;
        const float l = std::log2((1.0f - r) * 0.968f + 0.03f);
        const float n = 0.25f * (10.0f / l) * (10.0f / l);
        float v = (n + 2.0f) / 6.2831855f * std::pow(nh, n) / 445.72195f;
        v = v < 0 ? 0 : v > 1 ? 1 : v;
        v = LinearToSRGB(v);
        if (x == 255 && r <= 0.05f)
            v *= r / 0.05f;
        return v;
    }

    void DitherBytes(uint8_t out[256])
    {
        static const int T[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 16; ++j)
            {
                out[k * 16 + j] = T[j] < k ? 255 : 0;
                out[(15 - k) * 16 + j] = T[j] >= k ? 255 : 0;
            }
    }

    void Bind(BuiltinShaderValues& values, int index, const Texture* t)
    {
        values.textures[index].textureID = t ? t->GetTextureID() : 0;
        values.textures[index].dimension = t ? t->GetDimension() : 0;
    }
}

void CreateBuiltinTextures()
{
    if (g_Created || !IsGfxDevice())
        return;
    g_Created = true;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const bool sixteen = caps.supportsTextureFormat[kFormat16Bit];
    const int lookupFormat = sixteen ? kFormat16Bit : kTexFormatAlpha8;

    Texture2D* normal = Make2D("OrvanNormalMap", 4, 4, kTexFormatRGBA32, 0, false, Solid(127, 127, 255, 127));
    g_White = Make2D("OrvanWhite", 4, 4, kTexFormatRGBA32, 1, false, Solid(255, 255, 255, 255));
    g_Black = Make2D("OrvanBlack", 4, 4, kTexFormatRGBA32, 1, false, Solid(0, 0, 0, 0));
    // One generator value per texel, rows from the top (the image data keeps the bottom row first).
    uint8_t rotations[16][16][4];
    for (int row = 0; row < 16; ++row)
        for (int x = 0; x < 16; ++x)
        {
            const float angle = (float)(NextRandom() & 0x7FFFFF) * (1.0f / 8388608.0f) * 6.2831855f;
            const float s = std::sin(angle), c = std::cos(angle);
            uint8_t* p = rotations[row][x];
            p[0] = RotationByte(0.5f + 0.5f * c);
            p[1] = RotationByte(0.5f - 0.5f * s);
            p[2] = RotationByte(0.5f + 0.5f * s);
            p[3] = p[0];
        }
    Texture2D* rotation = Make2D("OrvanRandomRotation", 16, 16, kTexFormatRGBA32, 0, false,
                                 [&rotations](uint8_t* p, int x, int y, int, int h) { memcpy(p, rotations[h - 1 - y][x], 4); });
    Texture2D* red = Make2D("OrvanRed", 4, 4, kTexFormatRGBA32, 1, true, Solid(255, 0, 0, 0));
    Texture2D* grey = Make2D("OrvanGrey", 4, 4, kTexFormatRGBA32, 1, false, Solid(127, 127, 127, 127));
    Texture2D* ramp = Make2D("OrvanGrayscaleRamp", 256, 2, kTexFormatRGBA32, 0, false, [](uint8_t* p, int x, int, int, int) { memset(p, x, 4); });
    Clamp(*ramp);
    g_Halo = Make2D("OrvanHalo", 64, 64, kTexFormatAlpha8, 0, false, [](uint8_t* p, int x, int y, int w, int h) {
        const int hw = w / 2, hh = h / 2;
        const float u = (x - hw + 0.5f) / hw, v = (y - hh + 0.5f) / hh, d = u * u + v * v;
        *p = d > 1.0f ? 0 : (uint8_t)((1.0f - d) * 255.0f);   // the centre texel is 254
    });
    Clamp(*g_Halo);
    g_Attenuation = Make2D("OrvanAttenuation", 1024, 1, lookupFormat, 0, false,
                           [sixteen](uint8_t* p, int x, int, int, int) { Store16Or8(p, Attenuation(x / 1024.0f), sixteen); });
    Clamp(*g_Attenuation);
    g_BlackCube = MakeCube("OrvanBlackCube", 0);
    Texture2D* default2D = Make2D("OrvanDefault2D", 16, 16, kTexFormatRGBA32, 1, false, Solid(128, 128, 128, 128));
    Texture3D* default3D = nullptr;
    if (caps.has3DTextures)
    {
        default3D = MakeObject<Texture3D>("OrvanDefault3D", 1);
        default3D->Init(1, 1, 1, kTexFormatRGBA32, false);
        if (default3D->GetPixelData())
            memset(default3D->GetPixelData(), 128, 4);
        default3D->Apply(false);
    }
    Texture2DArray* defaultArray = nullptr;
    if (caps.has2DArrayTextures)
    {
        defaultArray = MakeObject<Texture2DArray>("OrvanDefault2DArray", 1);
        if (defaultArray->Init(1, 1, 1, kTexFormatRGBA32, false))
            memset(defaultArray->GetPixelData(), 128, 4);
        defaultArray->Apply(false);
    }
    Cubemap* defaultCube = MakeCube("OrvanDefaultCube", 128);

    g_DefaultPerDimension[kTexDim2D] = default2D->GetTextureID();
    g_DefaultPerDimension[kTexDim3D] = default3D ? default3D->GetTextureID() : 0;
    g_DefaultPerDimension[kTexDimCUBE] = defaultCube->GetTextureID();
    g_DefaultPerDimension[kTexDim2DArray] = defaultArray ? defaultArray->GetTextureID() : 0;
    for (int d = 0; d < 7; ++d)
    {
        const int id = d == kTexDimAny ? default2D->GetTextureID() : g_DefaultPerDimension[d];
        g_DefaultTexEnvs[d].textureID = id;
        g_DefaultTexEnvs[d].dimension = d;
        g_DefaultTexEnvs[d].expectedDimension = kTexDimAny;
    }

    uint8_t dither[256];
    DitherBytes(dither);
    Texture2D* dither2D = Make2D("OrvanDitherMask2D", 4, 64, kTexFormatAlpha8, 0, false,
                                 [&dither](uint8_t* p, int x, int y, int, int) { *p = dither[y * 4 + x]; });
    dither2D->GetSettings().m_FilterMode = kTexFilterNearest;
    dither2D->ApplySettings();
    Texture3D* dither3D = nullptr;
    if (caps.has3DTextures)
    {
        dither3D = MakeObject<Texture3D>("OrvanDitherMask3D", 0);
        if (dither3D->Init(4, 4, 16, kTexFormatAlpha8, false))
            memcpy(dither3D->GetPixelData(), dither, sizeof(dither));
        dither3D->GetSettings().m_FilterMode = kTexFilterNearest;
        dither3D->GetSettings().m_Aniso = 0;
        dither3D->Apply(false);
    }
    Texture2D* nhx = Make2D("OrvanNHxRoughness", 256, 64, lookupFormat, 0, false,
                            [sixteen](uint8_t* p, int x, int y, int, int) { Store16Or8(p, NHxRoughness(x, y), sixteen); });
    Clamp(*nhx);
    g_DefaultPerDimension[kTexDimAny] = default2D->GetTextureID();

    BuiltinShaderValues& values = GetGfxDevice().GetBuiltinValues();
    const Texture* bindings[20] = {g_White, g_Black, red, grey, grey, ramp, ramp, normal, g_BlackCube, g_Black,
                                   g_Black, g_Black, g_Black, g_Black, g_Black, dither3D, dither2D, rotation, nhx, g_BlackCube};
    for (int i = 0; i < 20; ++i)
        Bind(values, i, bindings[i]);
}

void ResetBuiltinTextures()
{
    g_Created = false;
    g_White = g_Black = g_Attenuation = g_Halo = nullptr;
    g_BlackCube = nullptr;
    for (TextureID& id : g_DefaultPerDimension)
        id = 0;
    for (DefaultTexEnv& e : g_DefaultTexEnvs)
        e = DefaultTexEnv();
}

Texture2D* GetBuiltinWhiteTexture() { return g_White; }
Texture2D* GetBuiltinBlackTexture() { return g_Black; }
Texture2D* GetBuiltinAttenuationTexture() { return g_Attenuation; }
Texture2D* GetBuiltinHaloTexture() { return g_Halo; }
Cubemap* GetBuiltinBlackCube() { return g_BlackCube; }
TextureID GetBlackTextureID() { return g_Black ? g_Black->GetTextureID() : 0; }
TextureID GetBlackCubeTextureID() { return g_BlackCube ? g_BlackCube->GetTextureID() : 0; }
TextureID GetDefaultTextureIDForDimension(int dimension) { return dimension >= 0 && dimension < 7 ? g_DefaultPerDimension[dimension] : 0; }
const DefaultTexEnv& GetDefaultTexEnvForDimension(int dimension)
{
    static const DefaultTexEnv none;
    return dimension >= 0 && dimension < 7 ? g_DefaultTexEnvs[dimension] : none;
}

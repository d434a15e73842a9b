// The splat layers at run time: fresh alpha maps, and the base map blended from the layer
// textures by their weights, checked texel by texel against the packed 8-bit blend worked
// out here from the layer colours and weights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct SplatTestData
{
    TerrainData* data = nullptr;
    std::vector<Texture2D*> made;
    SplatTestData()
    {
        AddTerrainModuleClasses();
        InitializeLoadingModuleClasses();
        AddGraphicsModuleClasses();
        data = CreateObjectFromCode<TerrainData>(kMemTerrain);
        data->GetHeightmap().SetResolution(0, Vector3f(1, 1, 1));   // 16 x 16 world units
        data->GetSplatDatabase().SetAlphamapResolution(16);
        data->GetSplatDatabase().SetBaseMapResolution(16);
    }
    ~SplatTestData()
    {
        data->GetSplatDatabase().Cleanup();
        for (Texture2D* t : data->GetSplatDatabase().GetAlphaTextures())
            if (t && std::find(made.begin(), made.end(), t) == made.end())
                DestroyObject(t);
        for (Texture2D* t : made)
            DestroyObject(t);
        DestroyObject(data);
    }
    // A side x side texture, texel (x, y) from the function, in R, G, B, A order.
    template <class F>
    Texture2D* Texture(int side, F texel)
    {
        Texture2D* t = CreateObjectFromCode<Texture2D>();
        EXPECT_TRUE(t->InitTexture(side, side, kTexFormatRGBA32, Texture2D::kNoFillFlag, 1, -1));
        ImageView level;
        EXPECT_TRUE(t->GetImageReference(&level, 0, 0));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const ColorRGBA32 c = texel(x, y);
                const uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
                std::memcpy(static_cast<uint8_t*>(level.GetPixels()) + y * level.GetRowBytes() + x * 4, bytes, 4);
            }
        made.push_back(t);
        return t;
    }
    void AddLayer(Texture2D* texture)
    {
        SplatPrototype p;
        p.texture = PPtr<Texture2D>(texture);
        p.tileSize = Vector2f(16, 16);
        data->GetSplatDatabase().GetSplatPrototypes().push_back(p);
    }
    std::vector<ColorRGBA32> Pixels(Texture2D* t)
    {
        std::vector<ColorRGBA32> out(static_cast<size_t>(t->GetDataWidth()) * static_cast<size_t>(t->GetDataHeight()));
        EXPECT_TRUE(t->GetPixels32(0, out.data(), out.size()));
        return out;
    }
};

uint8_t SplatWeighed(uint8_t channel, uint8_t weight) { return static_cast<uint8_t>((channel * weight) >> 8); }
} // namespace

TEST(SplatDatabaseTest, WithoutLayersTheBaseMapIsWhiteAndTheMetallicMapBlack)
{
    SplatTestData t;
    SplatDatabase& splats = t.data->GetSplatDatabase();
    splats.AwakeFromLoad();
    EXPECT_TRUE(splats.GetAlphaTextures().empty());
    ASSERT_NE(splats.GetBaseMap(), nullptr);
    ASSERT_NE(splats.GetMetallicSpecularMap(), nullptr);
    EXPECT_EQ(splats.GetBaseMap()->GetDataWidth(), 16);
    EXPECT_EQ(splats.GetMetallicSpecularMap()->GetDataWidth(), 4);   // min(alpha resolution, base / 4)
    EXPECT_EQ(splats.GetBaseMap()->GetHideFlags(), 61);
    for (const ColorRGBA32& c : t.Pixels(splats.GetBaseMap()))
        ASSERT_TRUE(c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255);
    for (const ColorRGBA32& c : t.Pixels(splats.GetMetallicSpecularMap()))
        ASSERT_TRUE(c.r == 0 && c.g == 0 && c.b == 0);
    EXPECT_FALSE(splats.IsBaseMapDirty());
}

TEST(SplatDatabaseTest, AFreshTerrainGetsItsAlphaMapsWithTheFirstLayerEverywhere)
{
    SplatTestData t;
    SplatDatabase& splats = t.data->GetSplatDatabase();
    Texture2D* white = t.Texture(4, [](int, int) { return ColorRGBA32(255, 255, 255, 255); });
    for (int k = 0; k < 5; ++k)
        t.AddLayer(white);
    splats.CreateMissingAlphamaps();
    ASSERT_EQ(splats.GetAlphaTextures().size(), 2u);   // five layers, four to a map
    Texture2D* first = splats.GetAlphaTexture(0);
    Texture2D* second = splats.GetAlphaTexture(1);
    ASSERT_TRUE(first && second);
    EXPECT_STREQ(first->GetName(), "SplatAlpha 2");
    EXPECT_EQ(first->GetTextureFormat(), kTexFormatARGB32);
    for (const ColorRGBA32& c : t.Pixels(first))
        ASSERT_TRUE(c.r == 255 && c.g == 0 && c.b == 0 && c.a == 0);
    for (const ColorRGBA32& c : t.Pixels(second))
        ASSERT_TRUE(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0);
    std::vector<uint8_t> weights;
    splats.GetAlphamaps(weights);
    ASSERT_EQ(weights.size(), 5u * 16u * 16u);
    EXPECT_EQ(weights[0], 255);
    EXPECT_EQ(weights[4], 0);   // the second map's red is the fifth layer
}

// A layer whose alpha map is not in the list, does not resolve or has another size weighs 0
// everywhere; the layers of the good map keep their weights.
TEST(SplatDatabaseTest, LayersOfAMissingOrMisfitAlphaMapWeighNothing)
{
    enum Second
    {
        kNotListed,
        kUnresolved,
        kOtherSize
    };
    const struct
    {
        Second second;
        std::initializer_list<std::string> errors;
    } rows[] = {
        {kNotListed, {}},
        {kUnresolved, {"splatdatabase alphamap 1 is null", "splatdatabase alphamap 1 is invalid"}},
        {kOtherSize, {"splatdatabase alphamap 1 texture size doesn't match to other alphamap textures.", "splatdatabase alphamap 1 is invalid"}},
    };
    for (const auto& row : rows)
    {
        SplatTestData t;
        SplatDatabase& splats = t.data->GetSplatDatabase();
        Texture2D* white = t.Texture(4, [](int, int) { return ColorRGBA32(255, 255, 255, 255); });
        for (int k = 0; k < 6; ++k)
            t.AddLayer(white);
        splats.GetAlphaTextures().push_back(PPtr<Texture2D>(t.Texture(16, [](int, int) { return ColorRGBA32(10, 20, 30, 40); })));
        if (row.second == kUnresolved)
            splats.GetAlphaTextures().push_back(PPtr<Texture2D>::FromInstanceID(0x7FFFFF0));
        else if (row.second == kOtherSize)
            splats.GetAlphaTextures().push_back(PPtr<Texture2D>(t.Texture(8, [](int, int) { return ColorRGBA32(99, 99, 0, 0); })));
        LogCapture log;
        std::vector<uint8_t> weights;
        splats.GetAlphamaps(weights);
        EXPECT_TRUE(log.ExpectMessages(row.errors)) << row.second;
        ASSERT_EQ(weights.size(), 6u * 16u * 16u) << row.second;
        for (size_t texel = 0; texel < 16u * 16u; ++texel)
        {
            const uint8_t* w = &weights[texel * 6];
            ASSERT_TRUE(w[0] == 10 && w[1] == 20 && w[2] == 30 && w[3] == 40 && w[4] == 0 && w[5] == 0) << row.second << " at " << texel;
        }
    }
}

TEST(SplatDatabaseTest, TheBaseMapBlendsTheLayersByTheirWeights)
{
    // Layer 0 red-ish, layer 1 blue-ish; the alpha map gives layer 0 the left half fully,
    // the right half 100 / 155 between them. A missing layer texture blends white.
    const ColorRGBA32 a(200, 60, 20, 255), b(10, 90, 240, 255);
    struct Case
    {
        const char* name;
        bool secondMissing;
    };
    for (const Case& c : {Case{"two textures", false}, Case{"the second texture missing", true}})
    {
        SCOPED_TRACE(c.name);
        SplatTestData t;
        SplatDatabase& splats = t.data->GetSplatDatabase();
        t.AddLayer(t.Texture(4, [&](int, int) { return a; }));
        t.AddLayer(c.secondMissing ? nullptr : t.Texture(4, [&](int, int) { return b; }));
        Texture2D* weights = t.Texture(16, [](int x, int) { return x < 8 ? ColorRGBA32(255, 0, 0, 0) : ColorRGBA32(100, 155, 0, 0); });
        splats.GetAlphaTextures().push_back(PPtr<Texture2D>(weights));
        LogCapture log;
        splats.AwakeFromLoad();
        EXPECT_EQ(log.Count(), c.secondMissing ? 1u : 0u);
        ASSERT_NE(splats.GetBaseMap(), nullptr);
        const std::vector<ColorRGBA32> base = t.Pixels(splats.GetBaseMap());
        const ColorRGBA32 second = c.secondMissing ? ColorRGBA32(255, 255, 255, 255) : b;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const ColorRGBA32& got = base[static_cast<size_t>(y * 16 + x)];
                const uint8_t w0 = x < 8 ? 255 : 100, w1 = x < 8 ? 0 : 155;
                const int want[3] = {SplatWeighed(a.r, w0) + SplatWeighed(second.r, w1), SplatWeighed(a.g, w0) + SplatWeighed(second.g, w1),
                                     SplatWeighed(a.b, w0) + SplatWeighed(second.b, w1)};
                ASSERT_EQ(got.r, want[0]) << x << "," << y;
                ASSERT_EQ(got.g, want[1]) << x << "," << y;
                ASSERT_EQ(got.b, want[2]) << x << "," << y;
            }
    }
}

TEST(SplatDatabaseTest, AFullWeightWhiteLayerGives254AndOnlyAChangedFlagMarksTheBaseMapDirty)
{
    SplatTestData t;
    SplatDatabase& splats = t.data->GetSplatDatabase();
    t.AddLayer(t.Texture(4, [](int, int) { return ColorRGBA32(255, 255, 255, 255); }));
    splats.AwakeFromLoad();
    for (const ColorRGBA32& c : t.Pixels(splats.GetBaseMap()))
        ASSERT_TRUE(c.r == 254 && c.g == 254 && c.b == 254);
    EXPECT_FALSE(splats.IsBaseMapDirty());
    splats.SetMaterialRequiresMetallic(true);   // the value it has
    splats.SetMaterialRequiresSmoothness(true);
    EXPECT_FALSE(splats.IsBaseMapDirty());
    splats.SetMaterialRequiresMetallic(false);
    EXPECT_TRUE(splats.IsBaseMapDirty());
    splats.RecalculateBaseMapIfDirty();
    EXPECT_FALSE(splats.IsBaseMapDirty());
}

TEST(SplatDatabaseTest, AHostileTilingStillBlendsTheLayersColour)
{
    // Stored tilings that give no finite sampler step: each layer still shows its own colour.
    const Vector2f sizes[] = {Vector2f(0, 0), Vector2f(1e-30f, 1e-30f), Vector2f(-4, 4), Vector2f(std::numeric_limits<float>::quiet_NaN(), 4)};
    for (const Vector2f& tile : sizes)
    {
        SplatTestData t;
        SplatDatabase& splats = t.data->GetSplatDatabase();
        t.AddLayer(t.Texture(4, [](int, int) { return ColorRGBA32(255, 0, 0, 255); }));
        splats.GetSplatPrototypes()[0].tileSize = tile;
        splats.GetSplatPrototypes()[0].tileOffset = Vector2f(std::numeric_limits<float>::infinity(), 1e30f);
        splats.AwakeFromLoad();
        for (const ColorRGBA32& c : t.Pixels(splats.GetBaseMap()))
            ASSERT_TRUE(c.r == 254 && c.g == 0 && c.b == 0) << tile.x << " " << int(c.r) << " " << int(c.g);
    }
}

namespace
{
int32_t s_SplatTestColorSpace = kGammaColorSpace;
struct SplatColorSpaceScope
{
    SplatColorSpaceScope()
    {
        // The player settings' class set-up installs its own provider: it runs first, or the
        // case alone in its process would read the player settings' space, not its own.
        InitializeLoadingModuleClasses();
        SetDesiredColorSpaceProvider([](int32_t& out) {
            out = s_SplatTestColorSpace;
            return true;
        });
    }
    ~SplatColorSpaceScope() { SetDesiredColorSpaceProvider(nullptr); }
};
} // namespace

// sRGB layers under linear rendering blend in linear light (squared, weighed, rooted); plain
// layers, or gamma rendering, keep the packed 8-bit blend. A switch of the active colour space
// rebuilds the base map when it is next asked for.
TEST(SplatDatabaseTest, SRGBLayersUnderLinearRenderingBlendInLinearLightAndASwitchRebuildsTheBaseMap)
{
    SplatColorSpaceScope scope;
    const ColorRGBA32 a(200, 60, 20, 255), b(10, 90, 240, 255);
    for (bool srgb : {true, false})
    {
        SCOPED_TRACE(srgb ? "sRGB layers" : "plain layers");
        s_SplatTestColorSpace = kGammaColorSpace;
        SplatTestData t;
        SplatDatabase& splats = t.data->GetSplatDatabase();
        Texture2D* first = t.Texture(4, [&](int, int) { return a; });
        Texture2D* second = t.Texture(4, [&](int, int) { return b; });
        first->SetStoredColorSpace(srgb ? 1 : 0);
        second->SetStoredColorSpace(srgb ? 1 : 0);
        t.AddLayer(first);
        t.AddLayer(second);
        splats.GetAlphaTextures().push_back(
            PPtr<Texture2D>(t.Texture(16, [](int x, int) { return x < 8 ? ColorRGBA32(255, 0, 0, 0) : ColorRGBA32(100, 155, 0, 0); })));
        splats.AwakeFromLoad();
        EXPECT_EQ(splats.GetColorSpace(), kGammaColorSpace);
        for (int space : {kGammaColorSpace, kLinearColorSpace, kGammaColorSpace})
        {
            s_SplatTestColorSpace = space;
            Texture2D* baseMap = splats.GetBaseMap();
            ASSERT_NE(baseMap, nullptr);
            EXPECT_EQ(splats.GetColorSpace(), space);
            EXPECT_EQ(baseMap->GetStoredColorSpace(), srgb ? 1 : 0);
            const std::vector<ColorRGBA32> base = t.Pixels(baseMap);
            for (int x : {0, 15})
            {
                const ColorRGBA32& got = base[static_cast<size_t>(5 * 16 + x)];
                const uint8_t w0 = x < 8 ? 255 : 100, w1 = x < 8 ? 0 : 155;
                const uint8_t ca[3] = {a.r, a.g, a.b}, cb[3] = {b.r, b.g, b.b}, out[3] = {got.r, got.g, got.b};
                for (int c = 0; c < 3; ++c)
                {
                    int want = SplatWeighed(ca[c], w0) + SplatWeighed(cb[c], w1);
                    if (srgb && space == kLinearColorSpace)
                    {
                        const double v = (ca[c] / 255.0) * (ca[c] / 255.0) * (w0 / 255.0) + (cb[c] / 255.0) * (cb[c] / 255.0) * (w1 / 255.0);
                        want = static_cast<int>(std::floor(std::sqrt(v) * 255.0));
                    }
                    EXPECT_EQ(out[c], want) << "space " << space << " column " << x << " channel " << c;
                }
            }
        }
    }
}

// A layer texture without alpha lends the base map its layer's smoothness as alpha while the
// material asks for smoothness; one with alpha, or no such need, keeps the texture's own.
TEST(SplatDatabaseTest, ALayerWithoutAlphaBlendsItsSmoothnessIntoTheBaseMapsAlpha)
{
    struct Case
    {
        const char* what;
        int format;
        bool requiresSmoothness;
        float smoothness;
        uint8_t alpha;   // one full-weight layer: (a x 255) >> 8
    } const kCases[] = {
        {"no alpha, smoothness wanted", kTexFormatRGB24, true, 0.5f, (127 * 255) >> 8},
        {"no alpha, smoothness not wanted", kTexFormatRGB24, false, 0.5f, 254},
        {"own alpha", kTexFormatRGBA32, true, 0.5f, (40 * 255) >> 8},
        {"a smoothness that is not a number", kTexFormatRGB24, true, std::numeric_limits<float>::quiet_NaN(), 0},
        {"a smoothness past 1", kTexFormatRGB24, true, 7.0f, 254},
    };
    for (const Case& c : kCases)
    {
        SplatTestData t;
        SplatDatabase& splats = t.data->GetSplatDatabase();
        Texture2D* layer = CreateObjectFromCode<Texture2D>();
        t.made.push_back(layer);
        ASSERT_TRUE(layer->InitTexture(4, 4, c.format, Texture2D::kNoFillFlag, 1, -1)) << c.what;
        ImageView level;
        ASSERT_TRUE(layer->GetImageReference(&level, 0, 0)) << c.what;
        const int bytes = c.format == kTexFormatRGB24 ? 3 : 4;
        const uint8_t texel[4] = {200, 100, 50, 40};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(static_cast<uint8_t*>(level.GetPixels()) + y * level.GetRowBytes() + x * bytes, texel, static_cast<size_t>(bytes));
        t.AddLayer(layer);
        splats.GetSplatPrototypes()[0].smoothness = c.smoothness;
        splats.SetMaterialRequiresSmoothness(c.requiresSmoothness);
        splats.AwakeFromLoad();
        ASSERT_NE(splats.GetBaseMap(), nullptr) << c.what;
        const ColorRGBA32 got = t.Pixels(splats.GetBaseMap())[17];
        EXPECT_EQ(got.r, (200 * 255) >> 8) << c.what;
        EXPECT_EQ(got.a, c.alpha) << c.what;
    }
}

// Loading prepares both maps off the main thread when every layer texture and alpha map has
// been read; the after-load step registers those very textures. Otherwise it blends them
// itself. Either way the maps are the same.
TEST(SplatDatabaseTest, BaseMapsPreparedWhileLoadingAreTheOnesTheMainThreadWouldMake)
{
    struct Case
    {
        const char* what;
        bool threaded;         // the loading-thread step runs first
        bool unreadLayer;      // the second layer names an object not read yet
        bool unreadAlphamap;   // the alpha map names an object not read yet
        bool prepares;
    } const kCases[] = {
        {"main thread only", false, false, false, false},
        {"everything read", true, false, false, true},
        {"a layer texture not read", true, true, false, false},
        {"an alpha map not read", true, false, true, false},
    };
    std::vector<ColorRGBA32> reference;
    for (const Case& c : kCases)
    {
        SplatTestData t;
        SplatDatabase& splats = t.data->GetSplatDatabase();
        t.AddLayer(t.Texture(4, [](int x, int y) { return ColorRGBA32(static_cast<uint8_t>(40 * x), static_cast<uint8_t>(50 * y), 20, 255); }));
        t.AddLayer(t.Texture(4, [](int, int) { return ColorRGBA32(10, 90, 240, 255); }));
        splats.GetAlphaTextures().push_back(
            PPtr<Texture2D>(t.Texture(16, [](int x, int) { return x < 8 ? ColorRGBA32(255, 0, 0, 0) : ColorRGBA32(100, 155, 0, 0); })));
        const InstanceID unread = 0x7FFFFF0;   // no object of the table, none to load
        if (c.unreadLayer)
            splats.GetSplatPrototypes()[1].texture = PPtr<Texture2D>::FromInstanceID(unread);
        if (c.unreadAlphamap)
            splats.GetAlphaTextures()[0] = PPtr<Texture2D>::FromInstanceID(unread);
        splats.Cleanup();   // as a fresh load: no maps yet
        const Texture2D* prepared = nullptr;
        if (c.threaded)
        {
            splats.AwakeFromLoadThreaded();
            prepared = splats.GetPreparedBaseMap();
            EXPECT_EQ(prepared != nullptr, c.prepares) << c.what;
            EXPECT_EQ(prepared ? prepared->GetInstanceID() : 0, 0) << c.what;   // nothing registered off the main thread
        }
        LogCapture log;
        splats.AwakeFromLoad();
        EXPECT_EQ(splats.GetPreparedBaseMap(), nullptr) << c.what;
        Texture2D* base = splats.GetBaseMap();
        ASSERT_NE(base, nullptr) << c.what;
        EXPECT_NE(base->GetInstanceID(), 0) << c.what;
        EXPECT_EQ(base->GetHideFlags(), 61) << c.what;
        EXPECT_FALSE(splats.IsBaseMapDirty()) << c.what;
        ASSERT_NE(splats.GetMetallicSpecularMap(), nullptr) << c.what;
        if (c.prepares)
        {
            EXPECT_EQ(base, prepared) << c.what;
        }
        if (c.unreadLayer || c.unreadAlphamap)
            continue;   // blended without that texture, or with a fresh map: other pixels
        const std::vector<ColorRGBA32> pixels = t.Pixels(base);
        if (!c.threaded)
            reference = pixels;
        else
            EXPECT_TRUE(pixels == reference) << c.what;
    }
}

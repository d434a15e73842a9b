// The default spot cookie: a round soft disc that fills the cone, dark outside it and in
// the square's corners, stored as the built-in table's "Soft.psd" texture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureSettings.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/ResourceFiles.h"
#include "Tools/orvan-databuild/SpotCookie.h"

// Checks the spot cookie twice: as the bytes MakeSpotCookieImage returns, one per texel and row
// after row, and as the texture AddBuiltinSpotCookieToResources puts in a builder. The first test
// recomputes the falloff from each texel's distance to the middle. The second finds the texture
// through the built-in table's identifier and compares its pixels with the same image, so it
// relies on the first for the shape itself.
TEST(SpotCookie, FullInsideTheConeDarkOutsideItAndFallingSmoothlyBetween)
{
    const std::vector<uint8_t> image = MakeSpotCookieImage();
    ASSERT_EQ(image.size(), static_cast<size_t>(kSpotCookieSize * kSpotCookieSize));
    int full = 0, dark = 0;
    for (int y = 0; y < kSpotCookieSize; ++y)
        for (int x = 0; x < kSpotCookieSize; ++x)
        {
            // Measured at texel centres, hence the half: x and size - 1 - x then give u of equal
            // size and opposite sign, and the disc sits exactly in the middle of the square.
            const float u = (x + 0.5f) / kSpotCookieSize - 0.5f, v = (y + 0.5f) / kSpotCookieSize - 0.5f;
            const float r = std::sqrt(u * u + v * v);
            const int a = image[static_cast<size_t>(y) * kSpotCookieSize + x];
            // The same disc whichever way the texture is turned or mirrored.
            EXPECT_EQ(a, image[static_cast<size_t>(x) * kSpotCookieSize + (kSpotCookieSize - 1 - y)]) << x << ", " << y;
            if (r <= kSpotCookieFullRadius)
            {
                EXPECT_EQ(a, 255) << "inside the full disc at " << x << ", " << y;
                ++full;
            }
            else if (r >= 0.5f)
            {
                EXPECT_EQ(a, 0) << "outside the cone at " << x << ", " << y;
                ++dark;
            }
            else
            {
                // smoothstep from the full radius to the edge, to within rounding.
                const float t = (0.5f - r) / (0.5f - kSpotCookieFullRadius);
                // t is 1 at the full radius and 0 at the edge. With a full radius of 0.42, r =
                // 0.46 gives t = 0.5 and 255 x 0.25 x 2 = 127.5; a rounded byte is at most 0.5
                // from that.
                EXPECT_NEAR(a, 255.0f * t * t * (3 - 2 * t), 0.5f) << x << ", " << y;
            }
        }
    // The disc of radius 0.42 covers 55 % of the square, the corners beyond 0.5 about 21 %.
    EXPECT_NEAR(full, 0.554 * kSpotCookieSize * kSpotCookieSize, 40);
    // The shares are areas: pi x 0.42^2 = 0.554 for the full disc and 1 - pi x 0.5^2 = 0.215 for
    // the corners. The 40 texels of slack are for the circle's edge, which cuts through texels.
    EXPECT_NEAR(dark, 0.215 * kSpotCookieSize * kSpotCookieSize, 40);
    // Along the middle row the light never rises going outwards, and no step between texels is abrupt.
    const uint8_t* row = &image[static_cast<size_t>(kSpotCookieSize / 2) * kSpotCookieSize];
    // Starts in the middle and stops one short of the end, because the body reads x + 1.
    for (int x = kSpotCookieSize / 2; x + 1 < kSpotCookieSize; ++x)
    {
        EXPECT_LE(row[x + 1], row[x]) << x;
        EXPECT_LE(row[x] - row[x + 1], 90) << x;
    }
}

TEST(SpotCookie, TheResourceFileHoldsItAsSoftPsdClampedWithOneLevel)
{
    InitializeDataBuildClasses();
    // The manager is global and may be there already from another test, so it is made only when
    // missing.
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    SerializedFileBuilder builder(kBuiltinResourcesPath);
    std::string error;
    ASSERT_TRUE(AddBuiltinSpotCookieToResources(builder, error)) << error;
    int64_t local = 0;
    // The identifier comes from the table by name, not from the builder, so the lookup below
    // succeeds only if the texture was stored under the number the table promises. Zero means the
    // name was not found.
    for (const BuiltinResourceManager::TableEntry& e : BuiltinResourceManager::GetTable())
        if (std::strcmp(e.name, "Soft.psd") == 0)
            local = e.localIdentifier;
    ASSERT_NE(local, 0);
    // The cast gives null both for no object and for one of another class, so the assert after it
    // covers the two.
    auto* texture = dynamic_cast<Texture2D*>(FindObjectByInstanceID(SerializedFileBuilder::ReferenceTo(kBuiltinResourcesPath, local)));
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "Soft.psd");
    EXPECT_EQ(texture->GetDataWidth(), kSpotCookieSize);
    EXPECT_EQ(texture->GetDataHeight(), kSpotCookieSize) << "a spot cookie must be square";
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(texture->CountDataMipmaps(), 1);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, kTexWrapClamp) << "beyond the square the light stays dark";
    ImageView level;
    ASSERT_TRUE(texture->GetImageReference(&level, 0, 0));
    const std::vector<uint8_t> image = MakeSpotCookieImage();
    // Compared row by row, since a row in the texture may take more bytes than its width, while
    // the image has its rows back to back.
    for (int y = 0; y < kSpotCookieSize; ++y)
        EXPECT_EQ(std::memcmp(level.GetPixels() + static_cast<size_t>(y) * level.GetRowBytes(), &image[static_cast<size_t>(y) * kSpotCookieSize],
                              kSpotCookieSize),
                  0)
            << "row " << y;
    std::vector<uint8_t> written;
    // Writing comes before the objects are destroyed, as the builder still needs them; texture is
    // not used past this point.
    EXPECT_TRUE(builder.Write(written, true, &error)) << error;
    builder.DestroyObjects();
}

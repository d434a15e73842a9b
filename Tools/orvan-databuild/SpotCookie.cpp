/*
 * Computes a soft round alpha disc and stores it in the built-in texture "Soft.psd".
 * SpotCookieAlpha gives one texel, MakeSpotCookieImage gathers the square, and
 * AddBuiltinSpotCookieToResources finds the texture's identifier in the built-in table, has the
 * builder produce it, and copies the image in row by row.
 */
#include "Tools/orvan-databuild/SpotCookie.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureSettings.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

uint8_t SpotCookieAlpha(float u, float v)
{
    const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
    // Runs from 1 at the full radius to 0 at the edge. At r = 0.46 it is 0.04 / 0.08 = 0.5, and
    // the smooth curve below turns that into about half of 255.
    const float t = std::clamp((0.5f - r) / (0.5f - kSpotCookieFullRadius), 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(255.0f * t * t * (3.0f - 2.0f * t)));
}

std::vector<uint8_t> MakeSpotCookieImage()
{
    std::vector<uint8_t> image(static_cast<size_t>(kSpotCookieSize) * kSpotCookieSize);
    // The added half samples each texel at its centre, which keeps the disc symmetrical in the
    // square.
    for (int y = 0; y < kSpotCookieSize; ++y)
        for (int x = 0; x < kSpotCookieSize; ++x)
            image[static_cast<size_t>(y) * kSpotCookieSize + x] =
                SpotCookieAlpha((x + 0.5f) / kSpotCookieSize, (y + 0.5f) / kSpotCookieSize);
    return image;
}

bool AddBuiltinSpotCookieToResources(SerializedFileBuilder& builder, std::string& error)
{
    const char* const name = "Soft.psd";
    int64_t local = 0;
    for (const BuiltinResourceManager::TableEntry& e : BuiltinResourceManager::GetTable())
        if (e.classID == ClassID(Texture2D) && std::strcmp(e.name, name) == 0)
            local = e.localIdentifier;
    // 0 stands for no match in the table.
    if (local == 0)
    {
        error = std::string("no built-in table entry for ") + name;
        return false;
    }
    auto* texture = static_cast<Texture2D*>(builder.Produce(ClassID(Texture2D), local));
    if (!texture)
    {
        error = std::string("the texture ") + name + " cannot be made";
        return false;
    }
    texture->SetName(name);
    // One level: the disc's edge stays where the cone's is at any distance.
    ImageView level;
    if (!texture->InitTexture(kSpotCookieSize, kSpotCookieSize, kTexFormatAlpha8, 0, 1, 1) || !texture->GetImageReference(&level, 0, 0))
    {
        error = std::string("the texture ") + name + " cannot be filled";
        return false;
    }
    const std::vector<uint8_t> image = MakeSpotCookieImage();
    // Copied row by row because the texture's rows may be longer than the image's.
    for (int y = 0; y < kSpotCookieSize; ++y)
        std::memcpy(level.GetPixels() + static_cast<size_t>(y) * level.GetRowBytes(), image.data() + static_cast<size_t>(y) * kSpotCookieSize,
                    kSpotCookieSize);
    GLTextureSettings& settings = texture->GetSettings();
    settings.m_WrapMode = kTexWrapClamp;
    settings.m_FilterMode = kTexFilterBilinear;
    settings.m_Aniso = 0;
    return true;
}

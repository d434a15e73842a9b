#pragma once
// The textures the GI kit writes its output into: one set of three per
// lightmap atlas (irradiance, directional output, directionality image), shared
// by the atlas's systems and counted by their outputs; the engine's system class
// that keeps its set and marks it for upload; the adapters through which the kit
// writes into the textures' own pixel memory.
#include <atomic>
#include <cstdint>

#include "Platform/GIKit/GIKit.h"
#include "Runtime/Core/Utilities/Hash128.h"

class EnlightenRuntimeManager;
class Texture2D;

struct SystemAtlasTextures
{
    int32_t textureIDs[3] = {0, 0, 0};   // instance IDs; 0 none
    uint8_t needsUpload[3] = {0, 0, 0};
    std::atomic<int32_t> users{1};
};

class AtlasedSystem final : public Enlighten::CpuSystem
{
public:
    using Enlighten::CpuSystem::CpuSystem;
    ~AtlasedSystem() override;
    void CommitOutput() override;
    SystemAtlasTextures* m_AtlasTextures = nullptr;
};

class OrvanGPUTextureUpdater final : public Enlighten::IGpuTextureUpdater
{
public:
    static OrvanGPUTextureUpdater* Create(int32_t format, int32_t pitch, uint8_t* texels, int32_t width, int32_t height, int32_t colorSpace,
                                          int32_t constant, int32_t outputIndex);
    void Release() override;
    ~OrvanGPUTextureUpdater() override = default;
    uint8_t* GetTexelPointer() override;
    int32_t GetRowPitch() const override { return m_Pitch; }
    int32_t GetSlicePitch() const override { return 0; }
    int32_t GetQuery() const override { return 1; }
    void OnOutputWritten() override {}
    void OnNotification1() override {}
    void OnOutputMarked() override {}
    void OnNotification3() override {}
    bool AcceptsFormat(int32_t format) const override { return format == m_Format; }

    // The texture whose pixels the pointer lies in, so the pointer follows a
    // copy of its pixel block (0: the pointer as given).
    int32_t m_TextureID = 0;
    size_t m_Offset = 0;

private:
    int32_t m_Format = 0, m_Pitch = 0, m_Width = 0, m_Height = 0;
    uint8_t* m_Texels = nullptr;
    int32_t m_ColorSpace = 0, m_Constant = 0, m_OutputIndex = 0;
};

class OrvanGPUTexture final : public Enlighten::IGpuTexture
{
public:
    static OrvanGPUTexture* Create(OrvanGPUTextureUpdater* updater);
    void Release() override;
    ~OrvanGPUTexture() override = default;
    Enlighten::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    OrvanGPUTextureUpdater* m_Updater = nullptr;
};

// Kinds 2 and 3: RGBM usage (2), gamma space; others usage 0, linear. Kinds 0, 1, 2
// and 7 are point filtered. RGBA32, one mip, zero-filled, uploaded.
Texture2D* CreateGITexture(int32_t width, int32_t height, int32_t kind, const char* name);
// The row bytes of an RGBA32 row of the system's atlas; 0 when the mapping has no such system.
int32_t GetAtlasRowPitch(const Hash128& systemGuid);
// The texel the kit writes the system's output index into (creating the atlas set
// on first use and counting the output as a user), or null.
uint8_t* GetSystemOutputTexels(EnlightenRuntimeManager& manager, const Hash128& systemGuid, AtlasedSystem* system, int outputIndex,
                               int32_t* textureID = nullptr, size_t* offset = nullptr);
Texture2D* GetAtlasTexture(EnlightenRuntimeManager& manager, const Hash128& radiosityHash, int index);
// Destroys the three textures unless users remain (then the error and nothing).
void ReleaseSystemAtlasTextures(SystemAtlasTextures& set);
// The pixels of a texture's first image, made its own (copy-on-write).
uint8_t* GetOwnTexturePixels(Texture2D& texture);

#pragma once
// A scene with real-time GI for the module's tests: its lightmap and render
// settings, a GI folder of chunk files written with the kit's writers, the scene
// mapping of its systems and atlases, and the module started over a test device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/Graphics/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/TestFolders.h"

namespace gitest
{
struct DestroyGIObject
{
    void operator()(Object* o) const { DestroyObject(o); }
};
template <class T>
using Owned = std::unique_ptr<T, DestroyGIObject>;

// A system whose output is side x side texels, one upward-facing point per
// texel, one renderer instance covering every albedo texel.
inline GISystemFiles SquareSystem(const Hash128& input, int side, const Hash128& instance)
{
    GISystemFiles f;
    const Geo::GeoGuid guid{input.hashData.u64[0], input.hashData.u64[1]};
    f.workspace.systemId = guid;
    f.workspace.outputWidth = f.workspace.outputHeight = side;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            f.workspace.points.push_back(Enlighten::InputPoint{{float(x), 0, float(y)}, {0, 1, 0}, x, y});
    f.visibility = {1, 2, 3};
    f.core.systemId = guid;
    f.core.outputWidth = f.core.outputHeight = side;
    f.core.albedoWidth = f.core.albedoHeight = side;
    f.material.systemId = guid;
    f.material.width = f.material.height = side;
    f.material.instances = {Geo::GeoGuid{instance.hashData.u64[0], instance.hashData.u64[1]}};
    f.material.texelInstance.assign(size_t(side) * size_t(side), 0);
    f.rgbxWidth = f.rgbxHeight = side;
    f.rgbx.assign(size_t(side) * size_t(side), 0xFF808080u);
    f.groupWidth = f.groupHeight = side;
    f.groups.assign(size_t(side) * size_t(side), 1);
    return f;
}

class GISceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lightmaps.reset(CreateObjectFromCode<LightmapSettings>());
        SetManager(kLightmapSettings, lightmaps.get());
        render.reset(CreateObjectFromCode<RenderSettings>());
        SetManager(kRenderSettings, render.get());
        // No ambient light unless a test gives some.
        render->SetAmbient(kAmbientFlat, ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1));
        folder = NewTestFolder("gi-scene");
        StartRealtimeGIModule();
        manager = GetRealtimeGIManager();
        manager->SetWorkerThreaded(false);
        manager->SetProcessorCount(1);
    }
    void TearDown() override
    {
        StopRealtimeGIModule();
        SetManager(kLightmapSettings, nullptr);
        SetManager(kRenderSettings, nullptr);
    }

    // Writes a system's files and maps it into the given atlas (made when new)
    // at the offset; the renderers of the system are added by the caller.
    void AddSystem(const Hash128& radiosity, const Hash128& input, int side, int atlas, int atlasSize, int offsetX = 0, int offsetY = 0,
                   bool writeFiles = true)
    {
        if (writeFiles)
        {
            ASSERT_TRUE(WriteGISystemFiles(folder, radiosity, SquareSystem(input, side, Hash128(77, 78))));
        }
        EnlightenSceneMapping& m = lightmaps->GetSceneMapping();
        EnlightenSystemInformation s;
        s.atlasIndex = atlas;
        s.atlasOffsetX = offsetX;
        s.atlasOffsetY = offsetY;
        s.rendererIndex = uint32_t(m.m_Renderers.size());
        s.rendererSize = 0;
        s.inputSystemHash.value = input;
        s.radiositySystemHash.value = radiosity;
        m.m_Systems.push_back(s);
        while (int(m.m_SystemAtlases.size()) <= atlas)
        {
            EnlightenSystemAtlasInformation a;
            a.atlasSize = atlasSize;
            a.atlasHash.value = Hash128(900 + m.m_SystemAtlases.size(), 1);
            a.firstSystemId = int32_t(m.m_Systems.size()) - 1;
            m.m_SystemAtlases.push_back(a);
        }
        m.BuildRendererLookup();
    }
    // The mapping's renderer entry for the system just added.
    void AddRendererToLastSystem(int32_t rendererID, const Hash128& instance)
    {
        EnlightenSceneMapping& m = lightmaps->GetSceneMapping();
        EnlightenRendererInformation r;
        r.renderer.SetInstanceID(rendererID);
        r.systemId = int32_t(m.m_Systems.size()) - 1;
        r.instanceHash.value = instance;
        m.m_Systems.back().rendererIndex = uint32_t(m.m_Renderers.size());
        m.m_Systems.back().rendererSize = 1;
        m.m_Renderers.push_back(r);
        m.BuildRendererLookup();
    }
    void Load() { manager->LightingDataChanged(folder); }
    // Frames of the player loop's GI step.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            manager->UpdateRealtimeGI();
    }
    // The RGBA texel of the system's irradiance output (x, y inside the system).
    const uint8_t* OutputTexel(const Hash128& radiosity, int x, int y)
    {
        Texture2D* t = GetAtlasTexture(*manager, radiosity, 0);
        if (!t)
            return nullptr;
        const EnlightenSceneMapping& m = lightmaps->GetSceneMapping();
        for (const EnlightenSystemInformation& s : m.m_Systems)
            if (s.radiositySystemHash.value == radiosity)
            {
                const int size = m.m_SystemAtlases[size_t(s.atlasIndex)].atlasSize;
                const uint8_t* pixels = GetOwnTexturePixels(*t);
                return pixels + (size_t(s.atlasOffsetY + y) * size_t(size) + size_t(s.atlasOffsetX + x)) * 4;
            }
        return nullptr;
    }

    ShaderTestDevice device;
    Owned<LightmapSettings> lightmaps;
    Owned<RenderSettings> render;
    std::string folder;
    EnlightenRuntimeManager* manager = nullptr;
};
} // namespace gitest

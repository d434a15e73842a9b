#pragma once
// A particle system's and a renderer's stored bytes read through the three readers (the
// stream, the byte-swapped stream and the stored type tree), each result then used as the
// engine uses it: one update of two steps and one geometry job's render modules and quads.
// Shared by the fuzz target and the test that replays damaged records.
#include <cmath>
#include <vector>

#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Graphics/Particles/ParticleSystemRenderer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace particle_bytes_check
{
// The particles left after the update (0 when the bytes named a live game object).
inline size_t ReadAndRun(const dynamic_array<uint8_t>& systemBytes, const dynamic_array<uint8_t>& rendererBytes, int reader)
{
    ParticleSystem* system = CreateObjectFromCode<ParticleSystem>();
    ParticleSystemRenderer* renderer = CreateObjectFromCode<ParticleSystemRenderer>();
    if (reader == 0)
    {
        ReadObjectFromVector(*system, systemBytes);
        ReadObjectFromVector(*renderer, rendererBytes);
    }
    else if (reader == 1)
    {
        ReadObjectFromVectorSwapped(*system, systemBytes);
        ReadObjectFromVectorSwapped(*renderer, rendererBytes);
    }
    else
    {
        TypeTree systemTree, rendererTree;
        GenerateTypeTree(*system, systemTree);
        GenerateTypeTree(*renderer, rendererTree);
        ReadObjectFromVectorByTypeTree(*system, systemBytes, systemTree);
        ReadObjectFromVectorByTypeTree(*renderer, rendererBytes, rendererTree);
    }
    size_t left = 0;
    if (!system->GetGameObjectPtr() && !renderer->GetGameObjectPtr())
    {
        system->ReseedModules();
        system->GetState().playing = true;
        system->Update(false, 0.05f);
        ParticleArrays& ps = system->GetParticles();
        left = ps.Count();
        ParticleGeometryParams params;
        const ParticleRenderSettings& settings = renderer->GetRenderSettings();
        FillParticleGeometryParams(params, settings, Matrix4x4f::identity, false, 20.0f, 100.0f, Matrix4x4f::identity, Matrix4x4f::identity,
                                   Vector3f(1, 1, 1));
        const UVModule& uv = system->GetRenderModules().uv;
        if (uv.enabled)
        {
            params.tilesX = static_cast<uint32_t>(uv.tilesX);
            params.tilesY = static_cast<uint32_t>(uv.tilesY);
            params.uvChannelMask = static_cast<uint32_t>(uv.uvChannelMask) & 0xFu;
        }
        SortParticlesForDrawing(ps, left, settings.sortMode, Matrix4x4f::identity);
        std::vector<ColorRGBA32> colors(left);
        std::vector<float> sizes(left * 3), sheet(left);
        float* axes[3] = {sizes.data(), sizes.data() + left, sizes.data() + 2 * left};
        if (!ps.has3DSize)
            axes[1] = axes[2] = axes[0];
        ApplyParticleRenderModules(system->GetRenderModules(), ps, colors.data(), axes, sheet.data(), left);
        std::vector<ParticleVertex> vertices(4 * left);
        GenerateParticleQuads(params, settings, ps, colors.data(), axes[0], axes[1], sheet.data(), left, vertices.data());
    }
    DestroyObject(renderer);
    DestroyObject(system);
    return left;
}
} // namespace particle_bytes_check

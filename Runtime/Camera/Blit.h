#pragma once
// Blits: a texture into the active target (or a render texture) through a
// full-screen quad per pass of a material, the multi-tap form that samples at
// several offsets, the command buffer's form over an already resolved shader,
// and the copy material made once from "Hidden/BlitCopy". The image-filter
// chain that ping-pongs between temporaries is ImageFilters.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"

class Material;
class Shader;
class SharedMaterialData;
class Texture;
class RenderTexture;
namespace ShaderLab
{
class Pass;
}

extern const char* const kBlitShaderNotReadyMessage;

namespace Graphics
{
    // The copy material, or null (logging nothing) while its shader is not there.
    Material* GetBlitCopyMaterial();
    // Lets tests and tools name the copy shader's material when no script mapper is loaded.
    void SetBlitCopyMaterialForTesting(Material* material);
    // Drops the cached copy material (shutdown).
    void ReleaseBlitCopyMaterial();
    // Without a source but with a destination, the screen (the current camera's
    // pixel rectangle) is grabbed into the destination.
    void Blit(Texture* source, RenderTexture* destination);
    // pass -1: every pass. Draws nothing and logs when the pass does not exist.
    // The source reaches the material's _MainTex through a sheet of this blit only.
    void BlitMaterial(Texture* source, RenderTexture* destination, Material& material, int pass, bool setTarget, int face = -1,
                      const Vector2f& scale = Vector2f(1, 1), const Vector2f& offset = Vector2f(0, 0));
    // One quad per pass whose texture coordinate set i samples at offsets[i] texels.
    void BlitMultiTap(Texture* source, RenderTexture* destination, Material& material, const std::vector<Vector2f>& offsets);
    // The command buffer's blit: passes of a resolved shader with a material's shared data.
    void BlitWithPassList(Texture* source, RenderTexture* destination, SharedMaterialData& materialData, Shader* shader,
                          const std::vector<ShaderLab::Pass*>& passes, int pass, bool setTarget, int face = -1);
}

// Sets the material's _MainTex (scale 1, offset 0) when it has one.
void SetMainTexture(Material& material, Texture* texture);

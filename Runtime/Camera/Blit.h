#pragma once
// Blits: a texture into the active target (or a render texture) through a
// full-screen quad per pass of a material, and the copy material made once from
// "Hidden/BlitCopy". The image-filter chain that ping-pongs between temporaries
// is ImageFilters.
#include <cstdint>

class Material;
class Texture;
class RenderTexture;

extern const char* const kBlitShaderNotReadyMessage;

namespace Graphics
{
    // The copy material, or null (logging nothing) while its shader is not there.
    Material* GetBlitCopyMaterial();
    // Lets tests and tools name the copy shader's material when no script mapper is loaded.
    void SetBlitCopyMaterialForTesting(Material* material);
    void Blit(Texture* source, RenderTexture* destination);
    // pass -1: every pass. Draws nothing and logs when the pass does not exist.
    void BlitMaterial(Texture* source, RenderTexture* destination, Material& material, int pass, bool setTarget);
}

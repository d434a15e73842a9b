#pragma once
// GPU passes over cube render textures: mixing two cubes, and filtering a probe
// cube's mip chain so rougher surfaces read blurrier reflections. Each face of each
// level is drawn as a full-screen quad whose corners carry the face's cube directions.
#include <cstdint>
#include <vector>

class Material;
class RenderTexture;
class Texture;

enum CubemapFilterKind
{
    kCubemapFilterBlend = 0,   // "Hidden/CubeBlend"
    kCubemapFilterCopy = 1,    // "Hidden/CubeCopy"
    kCubemapFilterBlur = 2,    // "Hidden/CubeBlur"
};

// The material of a pass, made on first use from its shader (null while the shader is missing).
Material* GetCubemapFilterMaterial(int kind);
void ReleaseCubemapFilterMaterials();

// Draws every face and level of the destination mixing A and B by t (clamped to [0, 1]).
// False when the blend shader is missing. With A = B and t = 1 it copies a cube.
bool CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float t);

// One face draw of a convolution, in order.
struct CubemapFilterStep
{
    int kind;           // copy or blur
    bool intoB;         // the target: B, else A
    bool fromB;         // _MainTex: B, else A
    int level;          // the target level
    float sourceLevel;  // _Level
    int faceMask;
    bool rebuild = false;   // the final rebuild of A from B's blurred chain
};
// The draws of one convolution call over a cube of the given width; returns 1 when the
// cube is complete, else 0. Levels compare as unsigned, so a last level of -1 has no limit.
int PlanCubemapConvolve(int width, bool sameCube, bool copyFlag, int faceMask, int firstLevel, int lastLevel, bool finish,
                        std::vector<CubemapFilterStep>& steps);
// Filters A's mip chain with B (same size) as ping-pong partner: -1 without both cubes
// or a shader, else the plan's result, after drawing it.
int CubemapConvolve(RenderTexture* a, RenderTexture* b, bool copyFlag, int faceMask, int firstLevel, int lastLevel, bool finish);

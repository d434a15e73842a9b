#pragma once
// A tiny program that draws one screen-covering triangle sampling a texture:
// copies a blit cannot convert, grabs into render textures and presents.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDeviceGLES;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceBlendState;
struct DeviceRasterState;

class CopyProgramGLES
{
public:
    CopyProgramGLES() = default;
    ~CopyProgramGLES() { Destroy(); }
    CopyProgramGLES(const CopyProgramGLES&) = delete;
    CopyProgramGLES& operator=(const CopyProgramGLES&) = delete;

    // Mode 0 writes opaque colour, mode 1 keeps alpha; the first call's mode and conversion stay.
    bool Prepare(GfxDeviceGLES& device, int mode, bool toSRGB);
    void Draw(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4]);
    void DrawWhole(GfxDeviceGLES& device, TextureID texture);
    void DrawRegion(GfxDeviceGLES& device, int sourceWidth, int sourceHeight, TextureID texture, int x, int y, int width, int height, int destX, int destY,
                    int destWidth, int destHeight);
    void Destroy();

    uint32_t Program() const { return m_Program; }
    // The two texts for a context level, mode and conversion.
    static void BuildSources(int contextLevel, int mode, bool toSRGB, char* vertex, int vertexSize, char* fragment, int fragmentSize);

private:
    GfxDeviceGLES* m_Device = nullptr;
    bool m_Prepared = false;
    uint32_t m_Program = 0, m_VertexBuffer = 0, m_IndexBuffer = 0;
    int m_TexLocation = -1, m_UVLocation = -1;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    const DeviceBlendState* m_Blend = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
};

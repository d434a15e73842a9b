#pragma once
// Reads the driver's version, strings, limits and extensions into the
// capability record; may lower the requested context level.
class GLInterfaceGLES;

struct GLCapsHooks
{
    int (*physicalMemoryMB)() = nullptr;   // absent: unknown
    int (*deviceGeneration)() = nullptr;   // absent: 0
};
GLCapsHooks& GetGLCapsHooks();

void DetectCapsGLES(GLInterfaceGLES& gl, int& contextLevel);
// Which render-texture formats can be rendered to (needs the translation tables); random-write formats.
void ProbeRenderTextureFormatsGLES(const GLInterfaceGLES& gl, int contextLevel);

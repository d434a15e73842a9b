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

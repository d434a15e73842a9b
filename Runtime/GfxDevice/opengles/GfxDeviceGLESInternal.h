#pragma once
// Records of the OpenGL ES device's buffers and vertex declarations.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct BufferGLES
{
    uint32_t name = 0;
    size_t capacity = 0;
    size_t writeOffset = 0;
    std::vector<uint8_t> staging;   // BeginBufferWrite's memory until EndBufferWrite
};
class VertexBufferGLES : public VertexBuffer, public BufferGLES {};
class IndexBufferGLES : public IndexBuffer, public BufferGLES {};

class VertexDeclarationGLES : public VertexDeclaration
{
public:
    ChannelLayout layout;
};

// Input slot of the attribute table to GL location (-1: the unused row).
int GLAttributeLocationForInput(int slot);

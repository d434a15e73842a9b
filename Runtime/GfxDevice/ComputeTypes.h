#pragma once
// What compute kernels read and how their resources are bound: filled by a
// back end's reflection, handed back at each dispatch.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Buffer type flags of compute buffers.
enum ComputeBufferFlags : uint32_t
{
    kComputeBufferAppend = 1u << 1,
    kComputeBufferCounter = 1u << 2,
    kComputeBufferIndirectArgs = 1u << 8,
};

struct ComputeKernelParam
{
    std::string name;
    int32_t location = -1;
    int32_t baseType = 0;   // 0 float, 1 integer, 2 unsigned
    int32_t rows = 1, columns = 1, arraySize = 1;
};

struct ComputeKernelBinding
{
    std::string name;
    int32_t binding = 0;
    int32_t counterBinding = -1, counterOffset = -1;   // append/consume counters of a storage buffer
};

struct ComputeKernelConstantBuffer
{
    std::string name;
    int32_t size = 0;
    int32_t binding = 0;
    std::vector<ComputeKernelParam> members;   // location = byte offset
};

struct ComputeKernelResources
{
    int32_t threadGroupSize[3] = {1, 1, 1};
    std::vector<ComputeKernelParam> uniforms;
    std::vector<ComputeKernelConstantBuffer> constantBuffers;
    std::vector<ComputeKernelBinding> images, samplers, buffers;
};

// The resources of one dispatch. Random-write bindings with the top bit set name an image unit.
struct ComputeResourceBindings
{
    struct Texture
    {
        TextureID texture = 0;
        TextureDimension dimension = kTexDim2D;
        uint16_t unit = 0;
        int32_t samplerKind = 4;
    };
    struct Buffer
    {
        int32_t buffer = 0;
        int32_t binding = 0;
        int32_t counter = -1;   // counter binding << 16 | byte offset, -1 none
    };
    struct RandomWrite
    {
        uint32_t binding = 0;
        TextureID texture = 0;
        int32_t buffer = 0;
        int32_t counter = -1;
    };
    const Texture* textures = nullptr;
    int textureCount = 0;
    const Buffer* buffers = nullptr;
    int bufferCount = 0;
    const RandomWrite* randomWrites = nullptr;
    int randomWriteCount = 0;
};
constexpr uint32_t kComputeImageBindingBit = 0x80000000u;

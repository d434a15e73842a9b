#pragma once
// Blend shapes: displaced vertices, frames (runs of them), named channels (runs of frames) and
// the full weight of every frame.
#include <cstdint>
#include "Runtime/Core/Strings/String.h"
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

struct BlendShapeVertex
{
    Vector3f vertex = Vector3f::zero;
    Vector3f normal = Vector3f::zero;
    Vector3f tangent = Vector3f::zero;
    uint32_t index = 0;
    static const char* GetTypeString() { return "BlendShapeVertex"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& transfer);
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    static const char* GetTypeString() { return "MeshBlendShape"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& transfer);
};

struct MeshBlendShapeChannel
{
    core::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& transfer);
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    std::vector<float> fullWeights;
    static const char* GetTypeString() { return "BlendShapeData"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& transfer);
    // Every frame's run inside the vertices, every channel's frames inside the frames and one
    // weight per frame, every displaced index below vertexCount.
    bool IsConsistent(uint32_t vertexCount) const;
};

const char* GetBlendShapeChannelName(const BlendShapeData& data, int index);
int GetBlendShapeChannelIndex(const BlendShapeData& data, uint32_t nameHash);
void ClearBlendShapes(BlendShapeData& data);

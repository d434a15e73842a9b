/*
 * Checks blend-shape data against its own run limits and looks channels up by index or name hash.
 */
#include "Runtime/Graphics/Mesh/BlendShapes.h"

bool BlendShapeData::IsConsistent(uint32_t vertexCount) const
{
    for (const BlendShapeVertex& v : vertices)
        if (v.index >= vertexCount)
            return false;
    // Summed in 64 bits: a firstVertex of 0xFFFFFFFF with 2 vertices would wrap to 1 in 32.
    for (const MeshBlendShape& s : shapes)
        if ((uint64_t)s.firstVertex + s.vertexCount > vertices.size())
            return false;
    for (const MeshBlendShapeChannel& c : channels)
        if (c.frameIndex < 0 || c.frameCount < 0 || (uint64_t)c.frameIndex + (uint64_t)c.frameCount > shapes.size())
            return false;
    return fullWeights.size() == shapes.size();
}

const char* GetBlendShapeChannelName(const BlendShapeData& data, int index)
{
    // The returned name belongs to data and lasts only as long as that channel is unchanged.
    if (index < 0 || (size_t)index >= data.channels.size())
        return "";
    return data.channels[index].name.c_str();
}

// The first match wins on duplicate hashes; -1 means none.
int GetBlendShapeChannelIndex(const BlendShapeData& data, uint32_t nameHash)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (data.channels[i].nameHash == nameHash)
            return (int)i;
    return -1;
}

void ClearBlendShapes(BlendShapeData& data)
{
    data.vertices.clear();
    data.shapes.clear();
    data.channels.clear();
    data.fullWeights.clear();
}

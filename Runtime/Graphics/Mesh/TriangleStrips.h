#pragma once
// Triangle strips: list to strip through the strip builder, strip back to list with degenerate
// triangles skipped and the first triangle's winding kept, smooth normals, billboard bounds.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"

bool ConvertTrianglesToStrip(const uint32_t* indices, uint32_t indexCount, std::vector<uint32_t>& strip);
uint32_t CountTrianglesInStrip(const uint16_t* strip, uint32_t indexCount);
void ConvertStripToTriangles(const uint16_t* strip, uint32_t indexCount, std::vector<uint16_t>& out);
void ConvertStripToTriangles(const uint16_t* strip, uint32_t indexCount, std::vector<uint32_t>& out);
// Positions are 3 floats at each vertex; normals are written as 3 floats.
void CalculateNormals(const void* vertices, uint32_t vertexStride, const uint32_t* triangles, uint32_t triangleCount, uint32_t vertexCount,
                      void* normals, uint32_t normalStride);

struct BillboardData
{
    float width = 0.0f, height = 0.0f, bottom = 0.0f;
};
AABB GetBillboardLocalBounds(const BillboardData& billboard);

// Turns a triangle list into one strip: adjacency, greedy growth from the least connected
// faces, three start edges per face, joined with degenerate triangles.
class TriangleStripBuilder
{
public:
    bool Init(uint32_t faceCount, const uint16_t* indices16, const uint32_t* indices32);
    bool Compute(uint32_t& stripCount, const uint32_t*& length, const uint32_t*& indices);

private:
    struct Face
    {
        uint32_t c[3];
        uint32_t link[3];   // neighbour face in bits 0-29, its edge in 30-31; all ones: none
    };
    uint32_t ComputeBestStrip(uint32_t face);
    uint32_t TrackStrip(uint32_t face, uint32_t a, uint32_t b, uint32_t* strip, uint32_t* faces, std::vector<uint8_t>& used, int parity);
    void ConnectAllStrips();

    std::vector<Face> m_Faces;
    std::vector<uint8_t> m_Used;
    std::vector<uint32_t> m_TrialStrip, m_TrialFaces, m_BestStrip;
    std::vector<uint32_t> m_StripLengths;
    std::vector<uint32_t> m_StripIndices;
    std::vector<uint32_t> m_Joined;
    uint32_t m_JoinedLength = 0;
};

#pragma once
// Quantised mesh storage: each channel packed into a bit vector at a compression level's widths.
#include <cstddef>
#include <cstdint>
#include <vector>

class Mesh;

struct PackedFloatVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    void PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool adjustBitSize);
    // chunkCount -1: every item. Items past m_NumItems are not written.
    void UnpackFloats(float* dest, int itemsPerChunk, int chunkStride, int startItem, int chunkCount) const;
    // The stored bytes hold m_NumItems values of m_BitSize bits (checked in 64 bits).
    bool IsConsistent() const { return m_BitSize <= 32 && (uint64_t)m_NumItems * m_BitSize <= (uint64_t)m_Data.size() * 8; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& transfer);
};

struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    template <class I>
    void PackInts(const I* values, size_t count);
    template <class I>
    void UnpackInts(I* dest) const;
    bool IsConsistent() const { return m_BitSize <= 32 && (uint64_t)m_NumItems * m_BitSize <= (uint64_t)m_Data.size() * 8; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& transfer);
};

struct PackedQuatVector
{
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;
    void PackQuats(const float* quaternions, size_t count);   // x, y, z, w each
    void UnpackQuats(float* dest) const;
};

struct CompressedMesh
{
    PackedFloatVector m_Vertices, m_UV, m_Normals, m_Tangents;
    PackedIntVector m_Weights, m_NormalSigns, m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_BoneIndices, m_Triangles;
    uint32_t m_UVInfo = 0;

    void Compress(Mesh& mesh, int level);
    // False (and "Corrupt compressed mesh") when the parts do not agree; the mesh is then unchanged.
    bool Decompress(Mesh& mesh) const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& transfer);
};

#pragma once
// The binary form of one compiled GPU program in a shader's binary data, and
// the record it is read into (the same record the shader text parser fills),
// from which the device creates the program.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ShaderKeywords.h"

constexpr uint32_t kGpuProgramBlobTag = 0x0C02CD60u;

struct ChannelBindings
{
    enum { kTargetCount = 28 };
    int32_t sourceForTarget[kTargetCount];
    uint32_t boundTargets = 0;
    uint32_t usedSources = 0;

    ChannelBindings()
    {
        for (int32_t& s : sourceForTarget)
            s = -1;
    }
    // A target outside 0..27 (from damaged data) binds nothing; the source still counts as used.
    void Bind(int32_t source, int32_t target);
};

struct GpuProgramValueParam
{
    std::string name;
    int32_t index = 0;
    int32_t arraySize = 0;
    int32_t dataType = 0;
    int32_t dimension = 0;   // columns of a vector, rows of a matrix
};

struct GpuProgramTextureParam
{
    std::string name;
    int32_t textureIndex = 0;
    int32_t samplerIndex = -1;
    int32_t dimension = 0;
};

struct GpuProgramBufferParam
{
    std::string name;
    int32_t bindIndex = 0;
};

struct GpuProgramConstantBuffer
{
    std::string name;
    std::vector<GpuProgramValueParam> matrixParams;
    std::vector<GpuProgramValueParam> vectorParams;
    int32_t size = 0;
};

struct GpuProgramDescription
{
    GpuProgramDescription();

    uint32_t programType = 0;
    std::vector<uint8_t> code;
    int32_t binaryDataIndex = -1;
    ChannelBindings channels;
    ShaderKeywordSet keywords;
    std::vector<GpuProgramValueParam> vectorParams;
    std::vector<GpuProgramValueParam> matrixParams;
    std::vector<GpuProgramTextureParam> textureParams;
    std::vector<GpuProgramBufferParam> bufferParams;
    std::vector<GpuProgramConstantBuffer> constantBuffers;
    std::vector<GpuProgramBufferParam> constantBufferBindings;

    void AddConstantBuffer(const std::string& name, int32_t size);
    // To the last constant buffer added, or the global lists when none was.
    void AddVectorParam(const std::string& name, int32_t index, int32_t arraySize, int32_t dataType, int32_t columns);
    void AddMatrixParam(const std::string& name, int32_t index, int32_t arraySize, int32_t dataType, int32_t rows);
    void AddTextureParam(const std::string& name, int32_t textureIndex, int32_t samplerIndex, int32_t dimension);
    void AddBufferParam(const std::string& name, int32_t bindIndex);
    void AddConstantBufferBinding(const std::string& name, int32_t bindIndex);
};

// The program type when the bytes start with the tag, else 0.
uint32_t PeekGpuProgramBlobType(const uint8_t* begin, const uint8_t* end);
// A new record owned by the caller, or null when the bytes are not a complete blob.
GpuProgramDescription* ParseGpuProgramBlob(const uint8_t* begin, const uint8_t* end);
bool ReadBlobString(const uint8_t*& cursor, const uint8_t* end, std::string& out);
// The bytes ParseGpuProgramBlob reads back into the same record (the build tools write these).
std::vector<uint8_t> WriteGpuProgramBlob(const GpuProgramDescription& description);

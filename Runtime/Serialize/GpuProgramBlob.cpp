/*
 * Converts a GPU program description to and from a tagged blob of 32-bit words, in which strings
 * and code are length-prefixed and padded to four bytes. ParseGpuProgramBlob walks the bytes with
 * one cursor, checks each read against the end and fills the description through its Add methods.
 * WriteGpuProgramBlob emits the same sections in the same order, so a change to one side needs the
 * matching change on the other. Words are copied in the machine's own byte order.
 */
#include "Runtime/Serialize/GpuProgramBlob.h"

#include <cstring>
#include <memory>

// Binding a target again replaces its source. A target out of range is not recorded, but its
// source still counts as used.
void ChannelBindings::Bind(int32_t source, int32_t target)
{
    if (target >= 0 && target < kTargetCount)
    {
        sourceForTarget[target] = source;
        boundTargets |= 1u << target;
    }
    // The remainder keeps the shift inside a 32-bit mask: source 33 marks bit 1, and -1 marks bit
    // 31.
    usedSources |= 1u << (static_cast<uint32_t>(source) % 32);
}

GpuProgramDescription::GpuProgramDescription()
{
    vectorParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

// Opens a new buffer: vector and matrix parameters added from now on belong to it, until the next
// one is added.
void GpuProgramDescription::AddConstantBuffer(const std::string& name, int32_t size)
{
    GpuProgramConstantBuffer cb;
    cb.name = name;
    cb.size = size;
    constantBuffers.push_back(std::move(cb));
}

void GpuProgramDescription::AddVectorParam(const std::string& name, int32_t index, int32_t arraySize, int32_t dataType, int32_t columns)
{
    // Before the first constant buffer exists, parameters go to the program's own list, so the
    // order of the Add calls decides who owns them.
    auto& list = constantBuffers.empty() ? vectorParams : constantBuffers.back().vectorParams;
    list.push_back({name, index, arraySize, dataType, columns});
}

void GpuProgramDescription::AddMatrixParam(const std::string& name, int32_t index, int32_t arraySize, int32_t dataType, int32_t rows)
{
    auto& list = constantBuffers.empty() ? matrixParams : constantBuffers.back().matrixParams;
    list.push_back({name, index, arraySize, dataType, rows});
}

void GpuProgramDescription::AddTextureParam(const std::string& name, int32_t textureIndex, int32_t samplerIndex, int32_t dimension)
{
    textureParams.push_back({name, textureIndex, samplerIndex, dimension});
}

void GpuProgramDescription::AddBufferParam(const std::string& name, int32_t bindIndex) { bufferParams.push_back({name, bindIndex}); }

void GpuProgramDescription::AddConstantBufferBinding(const std::string& name, int32_t bindIndex)
{
    constantBufferBindings.push_back({name, bindIndex});
}

namespace
{
    size_t Remaining(const uint8_t* cursor, const uint8_t* end) { return cursor < end ? static_cast<size_t>(end - cursor) : 0; }

    bool ReadWord(const uint8_t*& cursor, const uint8_t* end, uint32_t& out)
    {
        if (Remaining(cursor, end) < 4)
            return false;
        // Copying avoids an aligned load, since the cursor may stand at any address. On failure
        // neither the cursor nor the output has changed.
        std::memcpy(&out, cursor, 4);
        cursor += 4;
        return true;
    }

    // Lengths from the data are 32-bit: rounding is done in 64 bits so 0xFFFFFFFF cannot wrap to 0.
    uint64_t Padded(uint32_t n) { return (static_cast<uint64_t>(n) + 3) & ~uint64_t(3); }
}

bool ReadBlobString(const uint8_t*& cursor, const uint8_t* end, std::string& out)
{
    // Works on a copy, so a failed read leaves the caller's cursor where it was. The padding must
    // be present too: a 5-byte string needs 4 + 8 = 12 bytes, yet the result holds just the 5.
    const uint8_t* c = cursor;
    uint32_t n = 0;
    if (!ReadWord(c, end, n) || Padded(n) > Remaining(c, end))
        return false;
    out.assign(reinterpret_cast<const char*>(c), n);
    cursor = c + Padded(n);
    return true;
}

// Looks at the first two words only. Zero stands for too few bytes or another tag, so it cannot be
// told apart from a stored type of 0.
uint32_t PeekGpuProgramBlobType(const uint8_t* begin, const uint8_t* end)
{
    uint32_t tag = 0, type = 0;
    if (Remaining(begin, end) < 8)
        return 0;
    std::memcpy(&tag, begin, 4);
    std::memcpy(&type, begin + 4, 4);
    return tag == kGpuProgramBlobTag ? type : 0;
}

GpuProgramDescription* ParseGpuProgramBlob(const uint8_t* begin, const uint8_t* end)
{
    // The smart pointer frees the half-filled description on each early return; on success the
    // caller receives the raw pointer and must delete it.
    std::unique_ptr<GpuProgramDescription> d(new GpuProgramDescription);
    const uint8_t* c = begin;
    uint32_t w = 0;
    if (!ReadWord(c, end, w) || w != kGpuProgramBlobTag || !ReadWord(c, end, d->programType))
        return nullptr;
    // Three words are read and dropped to reach the keywords; the writer fills them with zeros.
    for (int i = 0; i < 3; ++i)
        if (!ReadWord(c, end, w))
            return nullptr;

    uint32_t keywordCount = 0;
    if (!ReadWord(c, end, keywordCount))
        return nullptr;
    std::string name;
    // The count needs no check of its own: each pass consumes at least four bytes, so an inflated
    // count ends in a failed read. The other counted loops below work the same way.
    for (uint32_t k = 0; k < keywordCount; ++k)
    {
        if (!ReadBlobString(c, end, name))
            return nullptr;
        d->keywords.Enable(ShaderKeywords::GetOrCreate(name.c_str()));
    }

    uint32_t codeLength = 0;
    if (!ReadWord(c, end, codeLength) || codeLength > Remaining(c, end))
        return nullptr;
    d->code.assign(c, c + codeLength);
    // A cursor moved past the end by the padding counts as no bytes left.
    c = Padded(codeLength) > Remaining(c, end) ? end : c + Padded(codeLength);

    uint32_t sourceMask = 0, bindingCount = 0;
    if (!ReadWord(c, end, sourceMask) || !ReadWord(c, end, bindingCount))
        return nullptr;
    for (uint32_t b = 0; b < bindingCount; ++b)
    {
        uint32_t source = 0, target = 0;
        if (!ReadWord(c, end, source) || !ReadWord(c, end, target))
            return nullptr;
        d->channels.Bind(static_cast<int32_t>(source), static_cast<int32_t>(target));
    }
    // The stored mask is merged in, not assigned, because Bind has already marked the sources of
    // the listed bindings.
    d->channels.usedSources |= sourceMask;

    uint32_t bufferCount = 0;
    if (!ReadWord(c, end, bufferCount))
        return nullptr;
    for (uint32_t j = 0; j < bufferCount; ++j)
    {
        uint32_t size = 0, paramCount = 0;
        if (!ReadBlobString(c, end, name) || !ReadWord(c, end, size))
            return nullptr;
        // Entry 0 carries the parameters outside any constant buffer. Its name and size are read
        // but not kept, and with no buffer added yet its parameters land in the program's own
        // lists.
        if (j >= 1)
            d->AddConstantBuffer(name, static_cast<int32_t>(size));
        if (!ReadWord(c, end, paramCount))
            return nullptr;
        for (uint32_t p = 0; p < paramCount; ++p)
        {
            // In order: data type, rows, columns, matrix flag, array size, index.
            uint32_t f[6];
            if (!ReadBlobString(c, end, name))
                return nullptr;
            for (uint32_t& v : f)
                if (!ReadWord(c, end, v))
                    return nullptr;
            const int32_t dataType = static_cast<int32_t>(f[0]), rows = static_cast<int32_t>(f[1]), columns = static_cast<int32_t>(f[2]);
            const int32_t arraySize = static_cast<int32_t>(f[4]), index = static_cast<int32_t>(f[5]);
            // A matrix keeps its rows and a vector its columns; the other count is dropped.
            if (f[3] != 0)
                d->AddMatrixParam(name, index, arraySize, dataType, rows);
            else
                d->AddVectorParam(name, index, arraySize, dataType, columns);
        }
    }

    uint32_t resourceCount = 0;
    if (!ReadWord(c, end, resourceCount))
        return nullptr;
    for (uint32_t r = 0; r < resourceCount; ++r)
    {
        uint32_t kind = 0, index = 0, packed = 0;
        if (!ReadBlobString(c, end, name) || !ReadWord(c, end, kind) || !ReadWord(c, end, index) || !ReadWord(c, end, packed))
            return nullptr;
        switch (kind)
        {
            case 0:
            {
                // The low byte is the dimension and the upper 24 bits are the sampler, with all
                // ones meaning none: 0x00000302 gives sampler 3 and dimension 2, while 0xFFFFFF02
                // gives sampler -1.
                const uint32_t sampler = packed >> 8;
                d->AddTextureParam(name, static_cast<int32_t>(index), sampler == 0xFFFFFF ? -1 : static_cast<int32_t>(sampler),
                                   static_cast<int32_t>(packed & 0xFF));
                break;
            }
            case 1: d->AddConstantBufferBinding(name, static_cast<int32_t>(index)); break;
            case 2: d->AddBufferParam(name, static_cast<int32_t>(index)); break;
            // An unknown kind is skipped without losing the place, as its name and three words
            // have already been read.
            default: break;
        }
    }
    return d.release();
}

namespace
{
    void PutWord(std::vector<uint8_t>& out, uint32_t w)
    {
        const size_t at = out.size();
        out.resize(at + 4);
        std::memcpy(&out[at], &w, 4);
    }
    void PutBytes(std::vector<uint8_t>& out, const void* bytes, size_t n)
    {
        // The prefix is the length without padding, which is how the reader knows where the real
        // bytes stop.
        PutWord(out, static_cast<uint32_t>(n));
        const uint8_t* b = static_cast<const uint8_t*>(bytes);
        out.insert(out.end(), b, b + n);
        // Padding goes by the total size, so the output must be a multiple of four on entry, which
        // each Put function preserves. Five bytes make 4 + 5 = 9, then three zeros bring it to 12.
        while (out.size() % 4)
            out.push_back(0);
    }
    void PutString(std::vector<uint8_t>& out, const std::string& s) { PutBytes(out, s.data(), s.size()); }
    // Vectors go first and matrices after them under one shared count. The reader sorts them apart
    // by the fourth word, 0 or 1, so each list keeps its own order.
    void PutParams(std::vector<uint8_t>& out, const std::vector<GpuProgramValueParam>& vectors, const std::vector<GpuProgramValueParam>& matrices)
    {
        PutWord(out, static_cast<uint32_t>(vectors.size() + matrices.size()));
        for (const GpuProgramValueParam& v : vectors)
        {
            PutString(out, v.name);
            for (uint32_t w : {uint32_t(v.dataType), 1u, uint32_t(v.dimension), 0u, uint32_t(v.arraySize), uint32_t(v.index)})
                PutWord(out, w);
        }
        for (const GpuProgramValueParam& m : matrices)
        {
            PutString(out, m.name);
            for (uint32_t w : {uint32_t(m.dataType), uint32_t(m.dimension), 4u, 1u, uint32_t(m.arraySize), uint32_t(m.index)})
                PutWord(out, w);
        }
    }
}

std::vector<uint8_t> WriteGpuProgramBlob(const GpuProgramDescription& d)
{
    std::vector<uint8_t> out;
    PutWord(out, kGpuProgramBlobTag);
    PutWord(out, d.programType);
    for (int i = 0; i < 3; ++i)
        PutWord(out, 0);
    std::vector<std::string> keywords;
    KeywordSetToNames(d.keywords, keywords);
    PutWord(out, static_cast<uint32_t>(keywords.size()));
    for (const std::string& k : keywords)
        PutString(out, k);
    PutBytes(out, d.code.data(), d.code.size());
    PutWord(out, d.channels.usedSources);
    // The reader needs the count before the pairs, so the bound targets are walked twice; both
    // loops must use the same test or the count will not match.
    uint32_t bindings = 0;
    for (int t = 0; t < ChannelBindings::kTargetCount; ++t)
        if (d.channels.boundTargets & (1u << t))
            ++bindings;
    PutWord(out, bindings);
    for (int t = 0; t < ChannelBindings::kTargetCount; ++t)
        if (d.channels.boundTargets & (1u << t))
        {
            PutWord(out, static_cast<uint32_t>(d.channels.sourceForTarget[t]));
            PutWord(out, static_cast<uint32_t>(t));
        }
    // The extra one is the leading entry for parameters outside any constant buffer. It is written
    // even when it has none, because the reader treats entry 0 that way.
    PutWord(out, static_cast<uint32_t>(1 + d.constantBuffers.size()));
    PutString(out, "");
    PutWord(out, 0);
    PutParams(out, d.vectorParams, d.matrixParams);
    for (const GpuProgramConstantBuffer& cb : d.constantBuffers)
    {
        PutString(out, cb.name);
        PutWord(out, static_cast<uint32_t>(cb.size));
        PutParams(out, cb.vectorParams, cb.matrixParams);
    }
    // One count covers the three lists that follow, and each record begins with its name and a
    // kind: 0 texture, 1 constant buffer binding, 2 buffer.
    PutWord(out, static_cast<uint32_t>(d.textureParams.size() + d.constantBufferBindings.size() + d.bufferParams.size()));
    for (const GpuProgramTextureParam& t : d.textureParams)
    {
        PutString(out, t.name);
        PutWord(out, 0);
        PutWord(out, static_cast<uint32_t>(t.textureIndex));
        // Reverses the reader's split: a negative sampler becomes 24 one bits, and sampler 3 with
        // dimension 2 packs to 0x302. Only the low 24 bits of a sampler and the low 8 of a
        // dimension survive.
        const uint32_t sampler = t.samplerIndex < 0 ? 0xFFFFFFu : static_cast<uint32_t>(t.samplerIndex);
        PutWord(out, (sampler << 8) | (static_cast<uint32_t>(t.dimension) & 0xFF));
    }
    for (const GpuProgramBufferParam& b : d.constantBufferBindings)
    {
        PutString(out, b.name);
        PutWord(out, 1);
        PutWord(out, static_cast<uint32_t>(b.bindIndex));
        // The reader takes a third word for each kind, so it has to be present although bindings
        // make no use of it.
        PutWord(out, 0);
    }
    for (const GpuProgramBufferParam& b : d.bufferParams)
    {
        PutString(out, b.name);
        PutWord(out, 2);
        PutWord(out, static_cast<uint32_t>(b.bindIndex));
        PutWord(out, 0);
    }
    return out;
}

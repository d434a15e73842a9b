/*
 * Records what a program reads and turns it, with values looked up in a property sheet, into a
 * compact byte stream. The Add methods fill the record, Finish sorts the value parameters and
 * computes the buffer room, and the two Prepare methods then append a stream: the loose values,
 * one run per constant buffer, a counted texture block, and buffer entries up to an end word.
 * ApplyTextureBindings reads the texture block back and binds it. Parameters are identified in the
 * stream by their position in the record, so the record must not change between Finish and the use
 * of a stream. Names are shared by the whole process as integer handles from a table guarded by a
 * mutex.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

// ---------------------------------------------------------------- property names

namespace
{
    // A plain handle is an index into names, and ids maps the text back to that index; both change
    // together under the mutex.
    struct NameTable
    {
        std::mutex mutex;
        std::unordered_map<std::string, int32_t> ids;
        std::vector<std::string> names;
    };
    NameTable& Names()
    {
        // The table is not destroyed at exit, so code that runs in static destructors can still
        // use it.
        static NameTable* table = new NameTable;
        return *table;
    }
}

// The same text yields the same handle, whichever thread asks first. Built-ins are tried before
// the table, so a built-in name does not get a plain handle; built-in vector 5, for example,
// becomes 0x40000005. A null or empty name gives -1.
int32_t ShaderPropertyName::FromName(const char* name)
{
    if (!name || !*name)
        return -1;
    int index = 0;
    if (FindBuiltinVector(name, index))
        return static_cast<int32_t>(kBuiltinVectorTag | static_cast<uint32_t>(index));
    if (FindBuiltinMatrix(name, index))
        return static_cast<int32_t>(kBuiltinMatrixTag | static_cast<uint32_t>(index));
    if (FindBuiltinTexture(name, index))
        return static_cast<int32_t>(kBuiltinTextureTag | static_cast<uint32_t>(index));
    NameTable& t = Names();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.ids.find(name);
    if (it != t.ids.end())
        return it->second;
    // Taken before the append, so handles stay dense and equal to the position in names.
    const int32_t id = static_cast<int32_t>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(t.names.back(), id);
    return id;
}

const char* ShaderPropertyName::ToName(int32_t handle)
{
    // This test has to come first: -1 has both top bits set and would otherwise be read as a
    // built-in texture.
    if (handle == -1)
        return "";
    const uint32_t tag = static_cast<uint32_t>(handle) & kTagMask;
    const int index = static_cast<int>(static_cast<uint32_t>(handle) & kIndexMask);
    if (tag == kBuiltinVectorTag)
        return GetBuiltinVectorName(index);
    if (tag == kBuiltinMatrixTag)
        return GetBuiltinMatrixName(index);
    if (tag == kBuiltinTextureTag)
        return GetBuiltinTextureName(index);
    NameTable& t = Names();
    std::lock_guard<std::mutex> lock(t.mutex);
    // A plain handle that was not given out yet yields an empty string.
    return index < static_cast<int>(t.names.size()) ? t.names[index].c_str() : "";
}

int32_t ShaderPropertyName::PlainCount()
{
    NameTable& t = Names();
    std::lock_guard<std::mutex> lock(t.mutex);
    return static_cast<int32_t>(t.names.size());
}

// ---------------------------------------------------------------- building the record

namespace
{
    // An unnamed parameter is noted as -1, and repeated names are kept, so the list follows the
    // order of the Add calls except for built-ins.
    void NoteName(std::vector<int32_t>* nameList, int32_t id)
    {
        if (nameList && (id == -1 || !ShaderPropertyName::IsBuiltin(id)))
            nameList->push_back(id);
    }

    // An index outside the existing constant buffers, negative or too large, falls back to the
    // loose uniforms. A constant buffer therefore has to be added before its parameters.
    std::vector<ValueParameter>& Target(GpuProgramParameters& p, int constantBuffer)
    {
        if (constantBuffer >= 0 && constantBuffer < static_cast<int>(p.constantBuffers.size()))
            return p.constantBuffers[constantBuffer].params;
        return p.valueParams;
    }

    // Bytes per array element in the stream for scalars, vectors and matrices. Smaller shapes are
    // not packed: a three-component vector still takes 16 bytes and a 3x3 matrix 64.
    const uint32_t kElementSize[3] = {4, 16, 64};

    // Puts parameters in the order scalars, vectors, matrices and stores the length of each group.
    // A four-component vector, a 4x4 matrix and a float come out as float, vector, matrix with
    // counts 1, 1, 1. Counting by prefix relies on vectors having one row and matrices more. The
    // sort is stable, so parameters of equal shape keep their declaration order.
    void SortAndCount(std::vector<ValueParameter>& params, int32_t counts[3])
    {
        std::stable_sort(params.begin(), params.end(), [](const ValueParameter& a, const ValueParameter& b) {
            if (a.rowCount != b.rowCount)
                return a.rowCount < b.rowCount;
            if (a.columnCount != b.columnCount)
                return a.columnCount < b.columnCount;
            return (a.flags & 1) < (b.flags & 1);
        });
        size_t i = 0;
        while (i < params.size() && params[i].columnCount == 1 && !(params[i].flags & 1))
            ++i;
        counts[0] = static_cast<int32_t>(i);
        const size_t vectorsStart = i;
        while (i < params.size() && !(params[i].flags & 1))
            ++i;
        counts[1] = static_cast<int32_t>(i - vectorsStart);
        counts[2] = static_cast<int32_t>(params.size() - i);
    }

    // Finds the group from the position alone, so it holds only for a sorted list with its own
    // counts: with counts 2, 1, 3 positions 0 and 1 are scalars, 2 is a vector and the rest are
    // matrices.
    int GroupOf(const int32_t counts[3], size_t i)
    {
        if (static_cast<int32_t>(i) < counts[0])
            return 0;
        if (static_cast<int32_t>(i) < counts[0] + counts[1])
            return 1;
        return 2;
    }

    // Largest size of one run: a header word per parameter, its elements, and the closing word. A
    // float and a vector array of 3 need 4 + (4 + 4) + (4 + 48) = 64 bytes. An arraySize of 0
    // means a single value and counts as 1.
    uint32_t RunSize(const std::vector<ValueParameter>& params, const int32_t counts[3])
    {
        uint32_t size = 4;
        for (size_t i = 0; i < params.size(); ++i)
            size += 4 + kElementSize[GroupOf(counts, i)] * static_cast<uint32_t>(std::max(params[i].arraySize, 1));
        return size;
    }

    // Writes into room made once: the record's value-buffer size bounds what one program writes.
    struct Writer
    {
        std::vector<uint8_t>& buffer;
        uint8_t* base;
        uint8_t* cursor;
        // Appends behind what the buffer already holds. The buffer must not be resized elsewhere
        // while the writer lives, as base and cursor point into it, and room must cover everything
        // written because Word does not grow it.
        Writer(std::vector<uint8_t>& b, size_t room) : buffer(b)
        {
            const size_t start = b.size();
            b.resize(start + room);
            base = b.data();
            cursor = base + start;
        }
        // Cuts off the unused room, so the buffer ends at the last byte written once the writer
        // goes out of scope.
        ~Writer() { buffer.resize(static_cast<size_t>(cursor - base)); }
        void Word(uint32_t w)
        {
            std::memcpy(cursor, &w, 4);
            cursor += 4;
        }
        // Counted from the start of the whole buffer, including earlier content, so a recorded
        // position survives a later reallocation.
        size_t Position() const { return static_cast<size_t>(cursor - base); }
    };

    // Writes one run: for each written parameter a header word and its elements, then a closing
    // word. With blockOnly, parameters the block does not define are left out, and the index in
    // the header tells the reader which ones are present.
    void WriteRun(const std::vector<ValueParameter>& params, const int32_t counts[3], const ShaderPropertyLookup& sheet, bool blockOnly, Writer& out,
                  ValuePatchLists* patches)
    {
        for (size_t i = 0; i < params.size(); ++i)
        {
            const ValueParameter& p = params[i];
            const int group = GroupOf(counts, i);
            const ShaderPropertyLookup::Value v = sheet.FindValue(group, p.nameID);
            const int wanted = std::max(p.arraySize, 1);
            int count = wanted;
            if (blockOnly)
            {
                if (v.source != kPropertyFromSheet)
                    continue;
                // A block may define fewer elements than the shader declares; just those are sent,
                // so the remaining elements are not overwritten with zeros. Extra elements are cut
                // off.
                count = std::min(std::max(v.count, 1), wanted);
            }
            // Element count in the high half, position in the sorted list in the low half: 3
            // elements for the second parameter give 0x00030001.
            out.Word((static_cast<uint32_t>(count) << 16) | (static_cast<uint32_t>(i) & 0xFFFF));
            const size_t position = out.Position();
            const size_t bytes = static_cast<size_t>(count) * kElementSize[group];
            const int available = v.data ? std::min(v.count, count) : 0;
            const size_t copied = available > 0 ? static_cast<size_t>(available) * kElementSize[group] : 0;
            if (copied)
                std::memcpy(out.cursor, v.data, copied);
            // Elements the source does not supply are zeroed. If an array of 4 vectors finds 2,
            // then 32 bytes are copied and 32 cleared; without data the whole value is zero.
            std::memset(out.cursor + copied, 0, bytes - copied);
            out.cursor += bytes;
            // Values that came from the sheet itself, or were unresolved, get no patch. The
            // position is that of the first element, past the header, and a default is marked by
            // source index -1.
            if (patches && (v.source == kPropertyFromGlobals || v.source == kPropertyFromBuiltin || v.source == kPropertyDefault))
                patches->lists[group].push_back({v.source == kPropertyDefault ? -1 : v.sourceIndex, p.nameID, static_cast<uint32_t>(position), count, 0, 0});
        }
        // The count is at least 1, so a header has a non-zero high half and is not mistaken for
        // this closing word.
        out.Word(0xFFFF);
    }
}

// A columnCount of 1 makes the parameter a scalar when Finish groups the list. The list is
// unsorted and the buffer size stale until Finish runs.
void GpuProgramParameters::AddVectorParameter(const char* name, int index, int arraySize, int dataType, int columnCount, int constantBuffer,
                                              std::vector<int32_t>* nameList)
{
    ValueParameter p;
    p.nameID = ShaderPropertyName::FromName(name);
    p.index = index;
    p.arraySize = arraySize;
    p.dataType = dataType;
    p.rowCount = 1;
    p.columnCount = static_cast<uint8_t>(columnCount);
    p.flags = 0;
    Target(*this, constantBuffer).push_back(p);
    NoteName(nameList, p.nameID);
}

void GpuProgramParameters::AddMatrixParameter(const char* name, int index, int arraySize, int dataType, int rowCount, int columnCount,
                                              int constantBuffer, uint8_t flags, std::vector<int32_t>* nameList)
{
    int builtin = 0;
    // Built-in object matrices go to their own slots instead of the value lists, so they take no
    // room in the stream and are not noted in nameList. Adding the same one again overwrites its
    // slot.
    if (name && FindBuiltinObjectMatrix(name, builtin))
    {
        BuiltinMatrixBinding& b = builtinMatrices[builtin];
        b.index = index;
        b.rowCount = static_cast<int16_t>(rowCount);
        b.columnCount = static_cast<int16_t>(columnCount);
        b.constantBuffer = 0;
        if (constantBuffer >= 0 && constantBuffer < static_cast<int>(constantBuffers.size()))
        {
            const ConstantBufferParameters& cb = constantBuffers[constantBuffer];
            // Low 16 bits of the buffer's name handle below, its binding above: name 5 at binding
            // 2 gives 0x00020005. A loose matrix keeps the 0 set before.
            b.constantBuffer = (static_cast<uint32_t>(cb.nameID) & 0xFFFF) | (static_cast<uint32_t>(cb.binding) << 16);
        }
        b.columnArray = (flags & 2) != 0;
        return;
    }
    ValueParameter p;
    p.nameID = ShaderPropertyName::FromName(name);
    p.index = index;
    p.arraySize = arraySize;
    p.dataType = dataType;
    p.rowCount = static_cast<uint8_t>(rowCount);
    p.columnCount = static_cast<uint8_t>(columnCount);
    p.flags = flags;
    Target(*this, constantBuffer).push_back(p);
    NoteName(nameList, p.nameID);
}

void GpuProgramParameters::AddTextureParameter(const char* name, int unit, int sampler, int dimension, std::vector<int32_t>* nameList)
{
    TextureParameter t;
    t.nameID = ShaderPropertyName::FromName(name);
    t.textureUnit = unit;
    t.samplerUnit = sampler;
    t.dimension = dimension;
    textureParams.push_back(t);
    NoteName(nameList, t.nameID);
}

// Finish does not sort buffers, so the insertion order here is the index written to the stream.
void GpuProgramParameters::AddBufferParameter(const char* name, int binding, std::vector<int32_t>* nameList, int a, int b)
{
    BufferParameter p;
    p.nameID = ShaderPropertyName::FromName(name);
    p.binding = binding;
    p.a = a;
    p.b = b;
    bufferParams.push_back(p);
    NoteName(nameList, p.nameID);
}

// Returns the index to pass as constantBuffer when adding parameters. Equal names are not merged;
// a second call makes a second buffer.
int GpuProgramParameters::AddConstantBuffer(const char* name, int binding, uint32_t size, bool isStereo)
{
    ConstantBufferParameters cb;
    cb.nameID = ShaderPropertyName::FromName(name);
    cb.binding = binding;
    cb.size = size;
    cb.isStereo = isStereo;
    constantBuffers.push_back(std::move(cb));
    return static_cast<int>(constantBuffers.size()) - 1;
}

namespace
{
    // The bytes PrepareValues writes at most, as Finish keeps them in valueBufferSize.
    uint32_t ValueRoom(const GpuProgramParameters& p)
    {
        // An upper bound for the stream. A texture takes three words, 12 bytes; a buffer is
        // counted as 20 though it writes 8; the last 8 are the texture count and the end word.
        uint32_t size = RunSize(p.valueParams, p.groupCounts);
        for (const ConstantBufferParameters& cb : p.constantBuffers)
            size += RunSize(cb.params, cb.groupCounts);
        return size + 12 * static_cast<uint32_t>(p.textureParams.size()) + 20 * static_cast<uint32_t>(p.bufferParams.size()) + 8;
    }

    // A device leaves the layout of a program it refused unfinished: its room is worked out here.
    size_t WritingRoom(const GpuProgramParameters& p) { return p.valueBufferSize > 0 ? static_cast<size_t>(p.valueBufferSize) : ValueRoom(p); }
}

void GpuProgramParameters::Finish()
{
    // Sorting must precede ValueRoom, which reads the group counts to find element sizes. Even an
    // empty record ends up with 4 + 8 = 12 bytes, so a size of 0 marks a record that is not
    // finished.
    SortAndCount(valueParams, groupCounts);
    for (ConstantBufferParameters& cb : constantBuffers)
        SortAndCount(cb.params, cb.groupCounts);
    valueBufferSize = static_cast<int32_t>(ValueRoom(*this));
}

// Appends a complete stream, with a value for each parameter of the used buffers, found or not.
// Patch positions refer to this buffer from its start.
bool GpuProgramParameters::PrepareValues(const ShaderPropertyLookup& sheet, std::vector<uint8_t>& buffer, ValuePatchLists* patches) const
{
    Writer out(buffer, WritingRoom(*this));
    WriteRun(valueParams, groupCounts, sheet, false, out, patches);
    for (const ConstantBufferParameters& cb : constantBuffers)
    {
        // An empty run keeps the place of the unused buffer, because runs carry no name and are
        // matched to constant buffers by order.
        if (cb.notUsed)
            out.Word(0xFFFF);
        else
            WriteRun(cb.params, cb.groupCounts, sheet, false, out, patches);
    }
    bool missingTexture = false;
    // Reserves the count word, filled in after the loop. The pointer stays valid because the
    // writer does not reallocate.
    uint8_t* countAt = out.cursor;
    out.Word(0);
    uint32_t bindings = 0;
    for (const TextureParameter& t : textureParams)
    {
        const ShaderPropertyLookup::Texture found = sheet.FindTexture(t.nameID, t.dimension);
        if (found.source == kPropertyDefault)
            missingTexture = true;
        // Marks the start of the triple, so the texture ID itself lies 8 bytes further on. This
        // differs from value and buffer patches, which point at the value.
        const size_t position = out.Position();
        out.Word(static_cast<uint32_t>(t.textureUnit));
        out.Word(static_cast<uint32_t>(t.samplerUnit));
        out.Word(static_cast<uint32_t>(found.textureID));
        ++bindings;
        if (patches && (found.source == kPropertyFromGlobals || found.source == kPropertyFromBuiltin))
        {
            // A built-in source is recorded under its tagged handle, 0xC0000000 plus its index,
            // rather than under the name the shader asked for.
            const int32_t name = found.source == kPropertyFromGlobals ? t.nameID : static_cast<int32_t>(static_cast<uint32_t>(found.sourceIndex) | 0xC0000000u);
            patches->lists[3].push_back({found.sourceIndex, name, static_cast<uint32_t>(position), 1, t.textureUnit, t.samplerUnit});
        }
    }
    std::memcpy(countAt, &bindings, 4);
    for (size_t j = 0; j < bufferParams.size(); ++j)
    {
        const ShaderPropertyLookup::Value v = sheet.FindBuffer(bufferParams[j].nameID);
        uint32_t value = 0;
        // Without data the entry is still written, with value 0.
        if (v.data && v.count > 0)
            std::memcpy(&value, v.data, 4);
        out.Word(static_cast<uint32_t>(j));
        const size_t position = out.Position();
        out.Word(value);
        if (patches && (v.source == kPropertyFromGlobals || v.source == kPropertyFromBuiltin || v.source == kPropertyDefault))
            patches->lists[4].push_back({v.source == kPropertyDefault ? -1 : v.sourceIndex, bufferParams[j].nameID, static_cast<uint32_t>(position), 1, 0, 0});
    }
    out.Word(0xFFFFFFFFu);
    return missingTexture;
}

// Appends a stream of the same layout holding just what the block overrides. Absent parameters
// take no space, and patches are not collected.
void GpuProgramParameters::PrepareBlockValues(const ShaderPropertyLookup& block, std::vector<uint8_t>& buffer) const
{
    // Unused constant buffers are written too here, so make room for them.
    size_t room = WritingRoom(*this);
    for (const ConstantBufferParameters& cb : constantBuffers)
        if (cb.notUsed)
            room += RunSize(cb.params, cb.groupCounts);
    Writer out(buffer, room);
    WriteRun(valueParams, groupCounts, block, true, out, nullptr);
    for (const ConstantBufferParameters& cb : constantBuffers)
        WriteRun(cb.params, cb.groupCounts, block, true, out, nullptr);
    uint8_t* countAt = out.cursor;
    out.Word(0);
    uint32_t bindings = 0;
    for (const TextureParameter& t : textureParams)
    {
        const ShaderPropertyLookup::Texture found = block.FindTexture(t.nameID, t.dimension);
        // Skipped textures are not counted, which is why the count word is filled in after the
        // loop.
        if (found.source != kPropertyFromSheet || found.textureID == 0)
            continue;
        out.Word(static_cast<uint32_t>(t.textureUnit));
        out.Word(static_cast<uint32_t>(t.samplerUnit));
        out.Word(static_cast<uint32_t>(found.textureID));
        ++bindings;
    }
    std::memcpy(countAt, &bindings, 4);
    for (size_t j = 0; j < bufferParams.size(); ++j)
    {
        const ShaderPropertyLookup::Value v = block.FindBuffer(bufferParams[j].nameID);
        if (v.source != kPropertyFromSheet || !v.data)
            continue;
        uint32_t value = 0;
        std::memcpy(&value, v.data, 4);
        // The index within the full list is kept, so skipped buffers leave gaps: if just the third
        // is defined, the entry starts with 2.
        out.Word(static_cast<uint32_t>(j));
        out.Word(value);
    }
    out.Word(0xFFFFFFFFu);
}

// Offsets follow the sorted order, so call this after Finish. The cache is packed by real shape,
// unlike the stream: a float, an array of 2 four-component vectors and a 4x4 matrix start at words
// 0, 1 and 9, for a total of 25. Unused constant buffers get offsets too.
std::vector<uint32_t> GpuProgramParameters::BuildUniformCacheLayout(std::vector<uint32_t>& cache) const
{
    std::vector<uint32_t> offsets;
    uint32_t total = 0;
    auto add = [&](const std::vector<ValueParameter>& params) {
        for (const ValueParameter& p : params)
        {
            offsets.push_back(total);
            total += static_cast<uint32_t>(p.rowCount) * p.columnCount * static_cast<uint32_t>(std::max(p.arraySize, 1));
        }
    };
    add(valueParams);
    for (const ConstantBufferParameters& cb : constantBuffers)
        add(cb.params);
    cache.assign(total, 0x7FC00000u);
    return offsets;
}

GpuProgramParameters* CreateProgramParameters() { return new GpuProgramParameters; }
// A null pointer is accepted, since delete ignores it.
void DestroyProgramParameters(GpuProgramParameters* params) { delete params; }

// Reads the block at the count word and returns the position just behind it, where the buffer
// entries begin. Two textures advance it by 4 + 24 = 28 bytes; an empty block advances it by 4 and
// leaves the device untouched.
const uint8_t* ApplyTextureBindings(const uint8_t* position, GfxDevice& device, ShaderStage stage)
{
    uint32_t count = 0;
    std::memcpy(&count, position, 4);
    position += 4;
    if (count)
    {
        // A pass binds a few textures: those live on the stack.
        GfxTextureParam local[16];
        std::vector<GfxTextureParam> many;
        GfxTextureParam* bindings = local;
        if (count > 16)
        {
            many.resize(count);
            bindings = many.data();
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            int32_t w[3];
            // Copied rather than read through an int pointer, because the position in the byte
            // stream need not be aligned.
            std::memcpy(w, position + 12 * i, 12);
            bindings[i].unit = w[0];
            bindings[i].samplerUnit = w[1];
            bindings[i].textureID = w[2];
        }
        device.SetTextures(stage, static_cast<int>(count), bindings);
    }
    return position + 12 * static_cast<size_t>(count);
}

// Inserts pending entries behind the existing ones of their kind and keeps the five kinds
// contiguous. Bounds 0, 2, 3, 3, 4, 4 with one pending float and one vector become 0, 3, 5, 5, 6,
// 6. Names already present are not looked for, so a duplicate gets a second entry. Both arrays
// must hold bounds[5] entries beforehand.
void MergePendingProperties(ShaderPropertySheetArrays& sheet)
{
    if (sheet.pending.empty())
        return;
    int pendingPerKind[3] = {0, 0, 0};
    // Pending entries of another kind are neither counted nor inserted, but the final clear
    // discards them as well.
    for (const ShaderPropertySheetArrays::Pending& p : sheet.pending)
        if (p.kind >= 0 && p.kind < 3)
            ++pendingPerKind[p.kind];
    const int added = pendingPerKind[0] + pendingPerKind[1] + pendingPerKind[2];
    const size_t oldSize = sheet.names.size();
    sheet.names.resize(oldSize + added);
    sheet.descriptors.resize(oldSize + added);

    // New start of each kind: the old start shifted by the pending entries of the kinds before it.
    int32_t newStart[5];
    int shift = 0;
    for (int k = 0; k < 5; ++k)
    {
        // In the example above the starts become 0, 3, 5, 5, 6: kinds 3 and 4 gain no entries yet
        // still move by 2.
        newStart[k] = sheet.bounds[k] + shift;
        if (k < 3)
            shift += pendingPerKind[k];
    }
    // Move each kind's existing entries, last kind first, so nothing is overwritten.
    for (int k = 4; k >= 0; --k)
    {
        const int32_t from = sheet.bounds[k];
        const int32_t count = sheet.bounds[k + 1] - sheet.bounds[k];
        if (newStart[k] == from || count <= 0)
            continue;
        // An old and a new range may overlap when the shift is smaller than the count, hence
        // memmove. Names and descriptors move alike, since they are matched by index.
        std::memmove(&sheet.names[newStart[k]], &sheet.names[from], sizeof(int32_t) * count);
        std::memmove(&sheet.descriptors[newStart[k]], &sheet.descriptors[from], sizeof(uint32_t) * count);
    }
    int32_t written[3] = {0, 0, 0};
    // These are the lengths of the first three kinds, taken while bounds still describes the old
    // layout.
    const int32_t oldEnds[3] = {sheet.bounds[1] - sheet.bounds[0], sheet.bounds[2] - sheet.bounds[1], sheet.bounds[3] - sheet.bounds[2]};
    for (const ShaderPropertySheetArrays::Pending& p : sheet.pending)
    {
        if (p.kind < 0 || p.kind >= 3)
            continue;
        // New entries follow the old ones in the order they were queued: the float in the example
        // lands at 0 + 2 = 2, the vector at 3 + 1 = 4.
        const int32_t at = newStart[p.kind] + oldEnds[p.kind] + written[p.kind]++;
        sheet.names[at] = p.nameID;
        sheet.descriptors[at] = p.descriptor;
    }
    int running = 0;
    // bounds[0] stays put, and a later bound moves by the additions of the kinds before it. This
    // comes last because the moves above need the old bounds.
    for (int k = 1; k <= 5; ++k)
    {
        if (k - 1 < 3)
            running += pendingPerKind[k - 1];
        sheet.bounds[k] += running;
    }
    sheet.pending.clear();
}

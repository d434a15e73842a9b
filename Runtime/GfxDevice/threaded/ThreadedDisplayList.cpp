#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Threads/StreamRingBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

void DisplayListPatchSet::Clear()
{
    for (auto& l : lists)
        l.clear();
    totals[0] = totals[1] = totals[2] = 0;
}

void DisplayListPatchSet::Add(int kind, const DisplayListPatch& patch)
{
    if (kind < 0 || kind >= kPatchKindCount)
        return;
    lists[kind].push_back(patch);
    if (kind < 3)
        totals[kind] += patch.count;
}

bool DisplayListPatchSet::Empty() const
{
    for (const auto& l : lists)
        if (!l.empty())
            return false;
    return true;
}

namespace
{
    bool PatchNameIsBuiltin(int32_t name) { return name != -1 && (static_cast<uint32_t>(name) >> 30) != 0; }
    uint32_t PatchBuiltinIndex(int32_t name) { return static_cast<uint32_t>(name) & 0x3FFFFFFFu; }

    // The sheet index of the patch's property of a kind, -1 when missing.
    int FindPatchProperty(const DisplayListPatch& patch, const ShaderPropertySheet* sheet, int kind)
    {
        if (!sheet)
            return -1;
        if (patch.index >= 0 && kind < 3)
        {
            const int i = sheet->RangeStart(kind) + patch.index;
            if (i < sheet->RangeEnd(kind) && sheet->NameAt(i) == patch.name)
                return i;
        }
        return sheet->FindPropertyIndex(patch.name, kind);
    }

    void EvaluateValues(int kind, const DisplayListPatch& patch, const ShaderPropertySheet* sheet, const BuiltinShaderValues& builtins, uint8_t* dest)
    {
        static const uint32_t kSize[3] = {4, 16, 64};
        const uint32_t element = kSize[kind];
        const uint32_t count = patch.count;
        if (PatchNameIsBuiltin(patch.name))
        {
            const uint32_t index = PatchBuiltinIndex(patch.name);
            if (kind == kPatchFloat)
            {
                if (index < kBuiltinVectorCount)
                    std::memcpy(dest, &builtins.vectors[index].x, 4);
                return;
            }
            for (uint32_t e = 0; e < count; ++e)
            {
                const uint32_t i = index + e;
                if (kind == kPatchVector && i < kBuiltinVectorCount)
                    std::memcpy(dest + e * element, &builtins.vectors[i], element);
                else if (kind == kPatchMatrix && i < kBuiltinMatrixCount)
                    std::memcpy(dest + e * element, &builtins.matrices[i], element);
            }
            return;
        }
        const int i = FindPatchProperty(patch, sheet, kind);
        uint32_t filled = 0;
        if (i >= 0)
        {
            const uint32_t descriptor = sheet->DescriptorAt(i);
            const uint32_t arraySize = std::max<uint32_t>(ShaderPropertySheet::ArraySizeOf(descriptor), 1);
            filled = std::min(arraySize, count);
            std::memcpy(dest, sheet->ValueData() + ShaderPropertySheet::OffsetOf(descriptor), size_t(filled) * element);
        }
        for (uint32_t e = filled; e < count; ++e)
        {
            if (kind == kPatchMatrix)
            {
                const Matrix4x4f identity = Matrix4x4f::identity;
                std::memcpy(dest + e * element, &identity, element);
            }
            else
                std::memset(dest + e * element, 0, element);
        }
    }
}

void EvaluateDisplayListPatch(int kind, const DisplayListPatch& patch, const ShaderPropertySheet* sheet, const BuiltinShaderValues& builtins, uint8_t* dest)
{
    if (kind < kPatchTexture)
        return EvaluateValues(kind, patch, sheet, builtins, dest);
    if (kind == kPatchTexture)
    {
        int32_t texture = 0;
        if (PatchNameIsBuiltin(patch.name))
        {
            const uint32_t index = PatchBuiltinIndex(patch.name);
            if (index < kBuiltinTextureCount)
                texture = builtins.textures[index].textureID;
        }
        else if (sheet)
        {
            const int i = sheet->FindPropertyIndex(patch.name, ShaderPropertySheet::kTexture);
            if (i >= 0)
                texture = sheet->TextureAt(i)->binding.textureID;
        }
        const int32_t binding[3] = {patch.textureUnit, patch.samplerUnit, texture};
        std::memcpy(dest, binding, 12);
        return;
    }
    int32_t value = 0;
    if (sheet)
    {
        const int i = sheet->FindPropertyIndex(patch.name, ShaderPropertySheet::kBuffer);
        if (i >= 0)
            value = sheet->BufferAt(i);
    }
    std::memcpy(dest, &value, 4);
}

ThreadedDisplayList::ThreadedDisplayList(const void* bytes, size_t size, const DisplayListPatchSet& patches, bool hasShaderState, const bool stageFlags[6],
                                         int32_t stateWord)
    : m_Commands(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size)
    , m_Patches(patches)
    , m_HasShaderState(hasShaderState)
    , m_StateWord(stateWord)
{
    std::memcpy(m_StageFlags, stageFlags, sizeof(m_StageFlags));
}

void ThreadedDisplayList::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

uint32_t ThreadedDisplayList::ElementSize(int kind)
{
    static const uint32_t kSize[kPatchKindCount] = {4, 16, 64, 12, 4};
    return kSize[kind];
}

uint32_t ThreadedDisplayList::BlockSize(int kind) const
{
    return kind < 3 ? m_Patches.totals[kind] * ElementSize(kind) : static_cast<uint32_t>(m_Patches.lists[kind].size()) * ElementSize(kind);
}

void ThreadedDisplayList::Call(GfxDeviceClient& client, const ShaderPropertySheet* sheet)
{
    if (client.WritesCommands())
    {
        AddRef();
        client.WriteCommand(kGfxCmd_CallDisplayList);
        client.Put<void*>(this);
        WritePatchValues(*client.GetCurrentStream(), sheet, client.GetBuiltinValues());
    }
    else
    {
        PatchInPlace(sheet, client.GetBuiltinValues());
        client.GetWorker().CallImmediate(this);
    }
    if (m_HasShaderState)
        client.SetActiveShaderStages(m_StageFlags);
    client.SetStateFlag(m_StateWord);
}

void ThreadedDisplayList::WritePatchValues(StreamRingBuffer& stream, const ShaderPropertySheet* sheet, const BuiltinShaderValues& builtins) const
{
    for (int kind = 0; kind < kPatchKindCount; ++kind)
    {
        const auto& list = m_Patches.lists[kind];
        if (list.empty())
            continue;
        uint8_t* block = static_cast<uint8_t*>(stream.ReserveWrite(BlockSize(kind), 4));
        if (!block)
            return;
        for (const DisplayListPatch& p : list)
        {
            EvaluateDisplayListPatch(kind, p, sheet, builtins, block);
            block += (kind < 3 ? p.count : 1) * ElementSize(kind);
        }
    }
}

void ThreadedDisplayList::PatchInPlace(const ShaderPropertySheet* sheet, const BuiltinShaderValues& builtins)
{
    for (int kind = 0; kind < kPatchKindCount; ++kind)
        for (const DisplayListPatch& p : m_Patches.lists[kind])
        {
            const size_t bytes = size_t(kind < 3 ? p.count : 1) * ElementSize(kind);
            if (p.offset + bytes <= m_Commands.size())
                EvaluateDisplayListPatch(kind, p, sheet, builtins, m_Commands.data() + p.offset);
        }
}

void ThreadedDisplayList::ApplyPatchValues(StreamRingBuffer& stream)
{
    for (int kind = 0; kind < kPatchKindCount; ++kind)
    {
        const auto& list = m_Patches.lists[kind];
        if (list.empty())
            continue;
        const uint8_t* block = static_cast<const uint8_t*>(stream.ReserveRead(BlockSize(kind), 4));
        if (!block)
            return;
        for (const DisplayListPatch& p : list)
        {
            const size_t bytes = size_t(kind < 3 ? p.count : 1) * ElementSize(kind);
            if (p.offset + bytes <= m_Commands.size())
                std::memcpy(m_Commands.data() + p.offset, block, bytes);
            block += bytes;
        }
    }
}

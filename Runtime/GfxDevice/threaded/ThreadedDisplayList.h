#pragma once
// A recorded block of device commands that can be played many times. Values
// that vary between plays (shader properties) are left as patches: each play
// fills them from the property sheet it is given, then runs the commands.
#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class GfxDeviceClient;
class ShaderPropertySheet;
class StreamRingBuffer;
struct BuiltinShaderValues;

struct DisplayListPatch
{
    int32_t index = -1;    // position within the kind (float/vector/matrix) or value offset (texture/buffer); < 0: by name
    int32_t name = -1;     // a built-in when the two top bits are not both 0
    uint64_t offset = 0;   // where the value goes in the recorded commands
    uint16_t count = 1;
    uint16_t textureUnit = 0;
    int32_t samplerUnit = -1;
};

enum DisplayListPatchKind : int
{
    kPatchFloat = 0,
    kPatchVector,
    kPatchMatrix,
    kPatchTexture,
    kPatchBuffer,
    kPatchKindCount
};

struct DisplayListPatchSet
{
    std::vector<DisplayListPatch> lists[kPatchKindCount];
    uint32_t totals[3] = {0, 0, 0};   // elements of all float, vector, matrix patches
    void Clear();
    void Add(int kind, const DisplayListPatch& patch);
    bool Empty() const;
};

// Evaluates one patch from a sheet (null: every property missing) into dest.
void EvaluateDisplayListPatch(int kind, const DisplayListPatch& patch, const ShaderPropertySheet* sheet, const BuiltinShaderValues& builtins,
                              uint8_t* dest);

class ThreadedDisplayList
{
public:
    ThreadedDisplayList(const void* bytes, size_t size, const DisplayListPatchSet& patches, bool hasShaderState, const bool stageFlags[6],
                        int32_t stateWord);

    void AddRef() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetRefCount() const { return m_References.load(); }

    // Plays the list on the client's current stream (or at once when it calls the real device directly).
    void Call(GfxDeviceClient& client, const ShaderPropertySheet* sheet);
    void WritePatchValues(StreamRingBuffer& stream, const ShaderPropertySheet* sheet, const BuiltinShaderValues& builtins) const;
    void PatchInPlace(const ShaderPropertySheet* sheet, const BuiltinShaderValues& builtins);
    // The worker's side of WritePatchValues.
    void ApplyPatchValues(StreamRingBuffer& stream);

    const std::vector<uint8_t>& GetCommands() const { return m_Commands; }
    const DisplayListPatchSet& GetPatches() const { return m_Patches; }

private:
    ~ThreadedDisplayList() = default;
    static uint32_t ElementSize(int kind);
    uint32_t BlockSize(int kind) const;

    std::atomic<int32_t> m_References{1};
    std::vector<uint8_t> m_Commands;
    DisplayListPatchSet m_Patches;
    bool m_HasShaderState = false;
    bool m_StageFlags[6] = {};
    int32_t m_StateWord = 0;
};

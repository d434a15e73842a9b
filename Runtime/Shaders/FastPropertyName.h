#pragma once
// Shader property names as 32-bit handles, interned once. Built-in values of
// the device carry their kind in the two top bits (01 vector, 10 matrix, 11
// texture) and their index below, so the device reaches them without a search;
// other names are numbered densely from 0 in order of first use.
#include <cstdint>

namespace FastPropertyName
{
    // Resolves name into *handle. Before the shader module starts the request is
    // queued (name must stay valid: pass literals) and *handle is left alone.
    void Init(int32_t* handle, const char* name);
    int32_t GetOrCreate(const char* name);
    // "<noninit>" for -1 and for plain numbers nobody registered.
    const char* GetName(int32_t handle);
    // CRC-32 of the name's bytes, low 28 bits.
    uint32_t NameHash(const char* name);
    // The handle of a registered name with that hash (the last in name order), -1 when none.
    int32_t FindByNameHash(uint32_t hash);
    inline bool IsBuiltin(int32_t handle) { return handle != -1 && static_cast<uint32_t>(handle) > 0x3FFFFFFFu; }
    inline bool IsPlain(int32_t handle) { return handle >= 0 && handle <= 0x3FFFFFFF; }

    // The module's start-up and shutdown (the table accepts names from start-up on).
    void StartupTable();
    void ShutdownTable();
    bool TableExists();
}

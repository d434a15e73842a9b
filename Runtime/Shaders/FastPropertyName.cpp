#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShadersClasses.h"

namespace
{
    struct PendingName
    {
        int32_t* handle;
        const char* name;
    };
    // Requests made by static initialisers before start-up.
    constexpr int kPendingCapacity = 500;
    PendingName s_Pending[kPendingCapacity];
    int s_PendingCount = 0;
    bool s_TableExists = false;

    struct ByteLess
    {
        using is_transparent = void;
        bool operator()(const std::string& a, const std::string& b) const { return std::strcmp(a.c_str(), b.c_str()) < 0; }
        bool operator()(const std::string& a, const char* b) const { return std::strcmp(a.c_str(), b) < 0; }
        bool operator()(const char* a, const std::string& b) const { return std::strcmp(a, b.c_str()) < 0; }
    };
    // Every name resolved through this module, built-in ones included, for the hash search.
    std::map<std::string, int32_t, ByteLess>* s_Resolved = nullptr;
    std::mutex s_ResolvedMutex;

    int32_t Resolve(const char* name)
    {
        const int32_t handle = ShaderPropertyName::FromName(name);
        std::lock_guard<std::mutex> lock(s_ResolvedMutex);
        // Looked up first: an emplace makes its node (and the name's copy) before it finds the
        // name is there, and names are resolved again every frame.
        if (s_Resolved && handle != -1 && s_Resolved->find(name) == s_Resolved->end())
            s_Resolved->emplace(name, handle);
        return handle;
    }
}

void FastPropertyName::Init(int32_t* handle, const char* name)
{
    if (!s_TableExists)
    {
        if (s_PendingCount < kPendingCapacity)
        {
            s_Pending[s_PendingCount++] = {handle, name};
            return;
        }
        // Past the queue's room the name is resolved at once: the device's table has no start-up of its own.
    }
    *handle = Resolve(name);
}

int32_t FastPropertyName::GetOrCreate(const char* name) { return Resolve(name); }

const char* FastPropertyName::GetName(int32_t handle)
{
    if (handle == -1)
        return "<noninit>";
    if (IsPlain(handle) && handle >= ShaderPropertyName::PlainCount())
        return "<noninit>";
    return ShaderPropertyName::ToName(handle);
}

uint32_t FastPropertyName::NameHash(const char* name) { return ComputeCRC32(name, std::strlen(name)) & 0x0FFFFFFFu; }

int32_t FastPropertyName::FindByNameHash(uint32_t hash)
{
    if (!s_TableExists)
        return -1;
    std::map<std::string, int32_t, ByteLess> all;
    {
        std::lock_guard<std::mutex> lock(s_ResolvedMutex);
        if (s_Resolved)
            all = *s_Resolved;
    }
    // Names the device interned by itself are registered names too.
    const int32_t plain = ShaderPropertyName::PlainCount();
    for (int32_t i = 0; i < plain; ++i)
        all.emplace(ShaderPropertyName::ToName(i), i);
    int32_t found = -1;
    for (const auto& entry : all)
        if (NameHash(entry.first.c_str()) == hash)
            found = entry.second;
    return found;
}

void FastPropertyName::StartupTable()
{
    if (s_TableExists)
        return;
    InitBuiltinShaderParamNames();
    {
        std::lock_guard<std::mutex> lock(s_ResolvedMutex);
        s_Resolved = new std::map<std::string, int32_t, ByteLess>;
    }
    s_TableExists = true;
    for (int i = 0; i < s_PendingCount; ++i)
        *s_Pending[i].handle = Resolve(s_Pending[i].name);
    s_PendingCount = 0;
}

void FastPropertyName::ShutdownTable()
{
    std::lock_guard<std::mutex> lock(s_ResolvedMutex);
    delete s_Resolved;
    s_Resolved = nullptr;
    s_TableExists = false;
}

bool FastPropertyName::TableExists() { return s_TableExists; }

namespace
{
    // The module starts with the runtime: whatever uses property names links this in.
    void StartShadersModule(void*)
    {
        AddShadersModuleClasses();
        ShaderLab::InitializeModule();
    }
    void StopShadersModule(void*) { ShaderLab::CleanupModule(); }
    StaticInitCleanupEntry s_ShadersModule(&StartShadersModule, &StopShadersModule, 0);
}

#pragma once
// The engine's own resources (shaders, meshes, textures, the default font and
// skin, a few script classes) by file name and class, from the built-in
// resource file. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Objects/BaseObject.h"

// The name the persistent manager knows the built-in resource file by; start-up
// maps it to "<application>/Data/orvan default resources". One spelling for
// both, so a case-sensitive file system finds the mapping.
extern const char* const kBuiltinResourcesPath;

class BuiltinResourceManager
{
public:
    struct Row
    {
        const char* name;
        int32_t classID;
        int64_t localIdentifier;
        InstanceID instanceID;
    };

    // The fixed table, in the order its rows are added.
    struct TableEntry
    {
        int64_t localIdentifier;
        const char* name;
        int32_t classID;
    };
    static const std::vector<TableEntry>& GetTable();

    void InitializeResources();
    void RegisterResource(int64_t localIdentifier, const char* name, int32_t classID);
    InstanceID GetInstanceID(int32_t classID, const char* name) const;
    Object* GetResource(int32_t classID, const char* name);
    template <class T>
    T* GetResource(const char* name) { return static_cast<T*>(GetResource(T::kClassID, name)); }
    void DestroyAllResources();

    bool IsReady() const { return m_Ready; }
    const std::vector<Row>& GetRows() const { return m_Rows; }

private:
    void Sort();

    std::vector<Row> m_Rows;
    std::string m_ResourceFile;
    bool m_Ready = false;
    bool m_Sorted = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();

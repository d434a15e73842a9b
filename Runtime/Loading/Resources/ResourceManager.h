#pragma once
// The global manager (slot 12) that makes the build's resource folders
// reachable by path: a multimap from lower-case path to asset, and for some
// resources the objects they need, kept sorted for binary search.
#include <map>
#include <set>
#include <vector>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/PPtr.h"

struct ResourceManagerDependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(ResourceManager, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(ResourceManager)
public:
    typedef std::multimap<core::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    bool SkipDependencyScan() const override { return true; }

    // The entries stored under the path, its ASCII letters lowered first.
    Range GetPathRange(const core::string& path) const;
    Range GetAllRange() const { return {m_Container.begin(), m_Container.end()}; }
    // Loads what the resource needs: every script its chains reach first, then the rest.
    void PreloadDependencies(InstanceID id);

    // Building (the data builder); a read sorts the dependency records again.
    void AddResource(const core::string& path, InstanceID asset) { m_Container.emplace(path, PPtr<Object>::FromInstanceID(asset)); }
    void AddDependencies(InstanceID asset, const std::vector<InstanceID>& dependencies);
    const Container& GetContainer() const { return m_Container; }
    const std::vector<ResourceManagerDependency>& GetDependentAssets() const { return m_DependentAssets; }

protected:
    ResourceManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~ResourceManager() override {}

private:
    void LoadDependencies(InstanceID id, std::set<InstanceID>& visited, bool scriptsOnly);
    void SortDependentAssets();

    std::vector<ResourceManagerDependency> m_DependentAssets;
    Container m_Container;
};

ResourceManager* GetResourceManagerIfExists();

// "prefabs/hero" matched by "Prefabs", "prefabs/" or "" but not "pref" (ASCII case ignored).
bool ResourcePathIsUnderFolder(const core::string& key, const core::string& folder);

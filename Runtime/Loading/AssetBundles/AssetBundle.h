#pragma once
// The table of contents every asset bundle carries: asset paths to assets, the
// objects each asset needs loaded with it, the bundles it depends on, whether it
// holds scenes, and the class versions it was built with.
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

class ArchiveStorageReader;
class AssetBundle;

struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

template <>
struct SerializeTraits<AssetInfo>
{
    static constexpr SerializeKind kKind = SerializeKind::Struct;
    static const char* GetTypeString() { return "AssetInfo"; }
    static constexpr bool kMightContainPPtr = true;
    static constexpr size_t kMinBinarySize = 20;
};

// Keys in byte order (unsigned), the shorter first on an equal prefix.
struct AssetPathLess
{
    bool operator()(const core::string& a, const core::string& b) const
    {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
        return c != 0 ? c < 0 : a.size() < b.size();
    }
};

// Equal keys keep their insertion order (multimap insertion goes after them).
typedef std::multimap<core::string, AssetInfo, AssetPathLess> AssetBundleContainer;

template <>
struct SerializeTraits<AssetBundleContainer>
{
    typedef std::pair<core::string, AssetInfo> value_type;
    static constexpr SerializeKind kKind = SerializeKind::Map;
    static const char* GetTypeString() { return "map"; }
    static constexpr bool kMightContainPPtr = true;
    static constexpr size_t kMinBinarySize = 4;
};

// Class ID and version pairs in stored order, serialized as a map.
struct ClassVersionList : std::vector<std::pair<int32_t, int32_t>>
{
    void insert(std::pair<int32_t, int32_t>&& p) { push_back(p); }
};

template <>
struct SerializeTraits<ClassVersionList>
{
    typedef std::pair<int32_t, int32_t> value_type;
    static constexpr SerializeKind kKind = SerializeKind::Map;
    static const char* GetTypeString() { return "map"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 4;
};

class AssetBundle : public NamedObject
{
    ORVAN_DECLARE_OBJECT(AssetBundle, NamedObject)
    ORVAN_DECLARE_SERIALIZE(AssetBundle)
public:
    typedef AssetBundleContainer::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;

    bool SkipDependencyScan() const override { return true; }

    void BuildLookups();
    range GetPathRange(const core::string& path) const;
    range GetAllRange() const { return {m_Container.begin(), m_Container.end()}; }
    bool GetPreloadData(InstanceID id, std::vector<InstanceID>& out) const;
    void PreloadRange(const AssetInfo& info, bool scriptsOnly) const;
    // scriptClass: the requested script class (null takes every object).
    void CollectAssetsOfType(iterator first, iterator last, const void* scriptClass, std::vector<Object*>& out) const;
    void LoadAssetWithSubAssets(const core::string& path, const void* scriptClass, std::vector<Object*>& out) const;
    void GetSceneNames(std::vector<core::string>& out) const;
    const std::pair<int32_t, int32_t>* FindClassVersion(int32_t classID) const;

    // The preload range of an entry, clipped to the table (a damaged range lists nothing past it).
    std::pair<size_t, size_t> ClippedPreloadRange(const AssetInfo& info) const;

    uint32_t m_RuntimeCompatibility = 1;
    AssetInfo m_MainAsset;
    std::vector<PPtr<Object>> m_PreloadTable;
    AssetBundleContainer m_Container;
    AssetBundleContainer m_FileNameIndex;
    std::unordered_map<InstanceID, const AssetInfo*> m_AssetInfoByID;
    ArchiveStorageReader* m_StorageReader = nullptr;
    core::string m_DataFolder;
    bool m_DataFolderIsCache = false;
    ConstantString m_AssetBundleName;
    std::vector<ConstantString> m_Dependencies;
    ClassVersionList m_ClassVersionMap;
    bool m_IsStreamedSceneAssetBundle = false;

protected:
    AssetBundle(MemoryLabel label, ObjectCreationMode mode);
    ~AssetBundle() override {}
};

// Does a script object's class derive from the requested script class; installed by
// the scripting layer (absent: every object passes).
typedef bool (*AssetBundleTypeFilter)(Object* object, const void* scriptClass);
void SetAssetBundleTypeFilter(AssetBundleTypeFilter filter);
bool AssetBundleObjectMatchesType(Object* object, const void* scriptClass);

// Class ID -> (minimum version << 16) | version, consulted by the class-version check.
typedef std::unordered_map<int32_t, uint32_t> RuntimeClassVersionTable;
RuntimeClassVersionTable& GetRuntimeClassVersionTable();
void RegisterRuntimeClassVersion(int32_t classID, int32_t version, int32_t minimumVersion);

// The engine side of a script asset request: the bundle, the requested type, the
// matched entries and the two lists of instance IDs its objects come from.
class AssetBundleAssetRequest
{
public:
    AssetBundleAssetRequest(AssetBundle* bundle, const void* scriptClass) : m_Bundle(bundle), m_ScriptClass(scriptClass) {}
    virtual ~AssetBundleAssetRequest() = default;
    virtual bool IsDone() const { return m_Integrated; }

    Object* GetLoadedAsset();
    void GetLoadedAssets(std::vector<Object*>& out);
    void CollectLoadedAssets(std::vector<Object*>& out, bool firstOnly);
    void CollectPreloadList(std::vector<InstanceID>& out);
    void Integrate();

    PPtr<AssetBundle> m_Bundle;
    const void* m_ScriptClass;
    AssetBundleContainer m_Entries;
    std::vector<InstanceID> m_PreloadList;
    std::vector<InstanceID> m_SecondList;
    bool m_Integrated = false;
};

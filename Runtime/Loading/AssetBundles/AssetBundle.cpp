/*
 * Reads and writes an asset bundle's table of contents and answers lookups by path, file name,
 * asset and class. Transfer fills m_Container and the preload table, then BuildLookups derives the
 * two indexes that GetPathRange and GetPreloadData rely on. Loading goes through PreloadRange,
 * which first brings in what an asset needs and then lets CollectAssetsOfType filter by type.
 * AssetBundleAssetRequest does the same in a deferred way: its list is gathered and loaded by
 * Integrate, at the latest when the results are asked for.
 */
#include "Runtime/Loading/AssetBundles/AssetBundle.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
std::atomic<AssetBundleTypeFilter> s_TypeFilter{nullptr};

// The key's last path component without its extension.
core::string BundleKeyFileName(const core::string& key)
{
    const size_t slash = key.rfind('/');
    const size_t start = slash == core::string::npos ? 0 : slash + 1;
    size_t end = key.size();
    const size_t dot = key.rfind('.');
    // A dot in a folder name is not an extension: "ui.v2/icon" stays "icon", while
    // "ui.v2/icon.png" is cut to "icon".
    if (dot != core::string::npos && dot >= start)
        end = dot;
    return core::string(key.data() + start, end - start);
}

core::string BundleKeyLastComponent(const core::string& key)
{
    const size_t slash = key.rfind('/');
    return slash == core::string::npos ? key : core::string(key.data() + slash + 1, key.size() - slash - 1);
}

// Strings travel through a temporary that starts with the current text, so a
// field the stored data lacks keeps its value.
template <class TransferFunction>
void TransferConstantString(TransferFunction& transfer, ConstantString& s, const char* name)
{
    TempString text(s.c_str());
    transfer.Transfer(text, name);
    if constexpr (TransferFunction::kIsReading)
        s.assign(text.c_str(), kMemString);
}

template <class TransferFunction>
void TransferDependencies(TransferFunction& transfer, std::vector<ConstantString>& dependencies)
{
    // The names start out as the current dependencies, so when reading data without this field
    // they are kept. Only a reading transfer writes them back.
    std::vector<core::string> names;
    names.reserve(dependencies.size());
    for (const ConstantString& d : dependencies)
        names.push_back(core::string(d.c_str()));
    transfer.Transfer(names, "m_Dependencies");
    if constexpr (TransferFunction::kIsReading)
    {
        dependencies.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            dependencies[i].assign(names[i].c_str(), kMemString);
    }
}
} // namespace

AssetBundle::AssetBundle(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    SetHideFlags(61);
}

template <class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Remapping touches only the members that refer to objects; names, flags and versions hold no
    // references.
    if constexpr (TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
    }
    else
    {
        // Cleared first, so that data stored without the field does not leave an earlier value
        // behind.
        if constexpr (TransferFunction::kIsReading)
            m_RuntimeCompatibility = 0;
        // Only reading by type tree can meet an older layout; every other transfer uses layout 3.
        // Layout 2 is read without m_RuntimeCompatibility, which then keeps the 0 set above.
        int stored = 3;
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            stored = transfer.StoredVersionIs(1) ? 1 : transfer.StoredVersionIs(2) ? 2 : 3;
        if (stored == 1)
        {
            // The first layout mapped paths straight to assets.
            std::map<core::string, PPtr<Object>, AssetPathLess> assets;
            PPtr<Object> mainAsset;
            transfer.Transfer(assets, "m_Container");
            transfer.Transfer(mainAsset, "m_MainAsset");
            // Emptied before the conversion, because insert would add to the entries already
            // there. Each converted entry is a default AssetInfo with only its asset filled in.
            m_Container.clear();
            for (auto& [key, asset] : assets)
            {
                AssetInfo info;
                info.asset = asset;
                m_Container.insert({key, info});
            }
            m_MainAsset = AssetInfo();
            m_MainAsset.asset = mainAsset;
        }
        else
        {
            transfer.Transfer(m_PreloadTable, "m_PreloadTable");
            transfer.Transfer(m_Container, "m_Container");
            transfer.Transfer(m_MainAsset, "m_MainAsset");
            transfer.Transfer(m_ClassVersionMap, "m_ClassVersionMap");
            if (stored != 2)
                transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
            TransferConstantString(transfer, m_AssetBundleName, "m_AssetBundleName");
            TransferDependencies(transfer, m_Dependencies);
            transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
            transfer.Align();
        }
    }
    // Needed after every transfer: the indexes hold instance IDs, which remapping can change, and
    // pointers into m_Container, which reading refills.
    BuildLookups();
}

ORVAN_IMPLEMENT_SERIALIZE(AssetBundle)

std::pair<size_t, size_t> AssetBundle::ClippedPreloadRange(const AssetInfo& info) const
{
    // Computed in 64 bits so that index plus size cannot overflow. With a table of 10, index 8 and
    // size 5 give 8 to 10; index -3 and size 5 give 0 to 5; a negative size gives an empty range.
    const int64_t size = int64_t(m_PreloadTable.size());
    const int64_t first = std::clamp<int64_t>(info.preloadIndex, 0, size);
    const int64_t count = info.preloadSize > 0 ? info.preloadSize : 0;
    const int64_t last = std::min<int64_t>(first + count, size);
    return {size_t(first), size_t(last)};
}

void AssetBundle::BuildLookups()
{
    m_FileNameIndex.clear();
    m_AssetInfoByID.clear();
    bool damaged = false;
    for (const auto& [key, info] : m_Container)
    {
        m_FileNameIndex.insert({BundleKeyFileName(key), info});
        // Stores the address of the entry inside m_Container, so the index is valid only until the
        // container changes.
        m_AssetInfoByID.emplace(info.asset.GetInstanceID(), &info);
        // Ranges are only checked here, for one warning per bundle; ClippedPreloadRange does the
        // cutting at each use.
        const int64_t end = int64_t(info.preloadIndex) + int64_t(info.preloadSize);
        if (info.preloadIndex < 0 || info.preloadSize < 0 || end > int64_t(m_PreloadTable.size()))
            damaged = true;
    }
    if (damaged)
        WarningString(FormatString("AssetBundle '%s' lists preload ranges outside its preload table; they are cut to the table.",
                                   m_AssetBundleName.c_str())
                          .c_str());
}

AssetBundle::range AssetBundle::GetPathRange(const core::string& path) const
{
    // Tries three readings in turn: the whole key, the last component with its extension, and the
    // bare file name. For a key "assets/ui/icon.png", the queries "Assets\UI\Icon.png", "icon.png"
    // and "icon" all find it, each by a different step.
    core::string query(path);
    for (char& c : query)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    range r = m_Container.equal_range(query);
    if (r.first != r.second)
        return r;
    // A query with a folder part must match a whole key; the empty range is returned rather than a
    // guess by file name.
    if (query.find('/') != core::string::npos)
        return r;
    const size_t dot = query.rfind('.');
    if (dot != core::string::npos && dot + 1 < query.size())
    {
        // A linear scan, as no index keeps extensions. The first key in container order wins, so a
        // same-named file in another folder is not returned; without a match the query stays as it
        // was and the range is empty.
        for (const auto& entry : m_Container)
            if (BundleKeyLastComponent(entry.first) == query)
            {
                query = entry.first;
                break;
            }
        return m_Container.equal_range(query);
    }
    return m_FileNameIndex.equal_range(query);
}

bool AssetBundle::GetPreloadData(InstanceID id, std::vector<InstanceID>& out) const
{
    auto it = m_AssetInfoByID.find(id);
    if (it == m_AssetInfoByID.end())
        return false;
    // True means the asset is known, even when its range is empty; the IDs are appended to what
    // out already holds.
    const auto [first, last] = ClippedPreloadRange(*it->second);
    for (size_t i = first; i < last; ++i)
        out.push_back(m_PreloadTable[i].GetInstanceID());
    return true;
}

void AssetBundle::PreloadRange(const AssetInfo& info, bool scriptsOnly) const
{
    std::vector<InstanceID> ids;
    const auto [first, last] = ClippedPreloadRange(info);
    for (size_t i = first; i < last; ++i)
        ids.push_back(m_PreloadTable[i].GetInstanceID());
    // The list starts with the asset's own range and is passed on together with the bundle's
    // dependencies before anything is loaded.
    GetAssetBundleManager().CollectPreloadObjects(this, m_Dependencies, scriptsOnly, ids);
    // The conversion to a pointer is made for its effect only; the object itself is not needed
    // here.
    for (InstanceID id : ids)
        (void)static_cast<Object*>(PPtr<Object>::FromInstanceID(id));
}

void AssetBundle::CollectAssetsOfType(iterator first, iterator last, const void* scriptClass, std::vector<Object*>& out) const
{
    for (iterator it = first; it != last; ++it)
    {
        // Scripts come first, before the asset is resolved and its type tested. The full preload
        // follows only for a match, so assets of other types do not pull in everything they refer
        // to.
        PreloadRange(it->second, true);
        Object* object = it->second.asset;
        if (object && AssetBundleObjectMatchesType(object, scriptClass))
        {
            PreloadRange(it->second, false);
            out.push_back(object);
        }
    }
}

void AssetBundle::LoadAssetWithSubAssets(const core::string& path, const void* scriptClass, std::vector<Object*>& out) const
{
    // An empty path selects every asset in the bundle.
    const range r = path.empty() ? GetAllRange() : GetPathRange(path);
    CollectAssetsOfType(r.first, r.second, scriptClass, out);
}

void AssetBundle::GetSceneNames(std::vector<core::string>& out) const
{
    if (!m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : m_Container)
        out.push_back(BundleKeyFileName(entry.first));
}

const std::pair<int32_t, int32_t>* AssetBundle::FindClassVersion(int32_t classID) const
{
    // A binary search, so m_ClassVersionMap must be sorted by class ID.
    auto it = std::lower_bound(m_ClassVersionMap.begin(), m_ClassVersionMap.end(), classID,
                               [](const std::pair<int32_t, int32_t>& p, int32_t id) { return p.first < id; });
    return it != m_ClassVersionMap.end() && it->first == classID ? &*it : nullptr;
}

void SetAssetBundleTypeFilter(AssetBundleTypeFilter filter)
{
    s_TypeFilter.store(filter);
}

bool AssetBundleObjectMatchesType(Object* object, const void* scriptClass)
{
    if (!object)
        return false;
    // Loaded once, so the pointer tested is the one called even if another thread changes the
    // filter. Without a filter every non-null object matches.
    AssetBundleTypeFilter filter = s_TypeFilter.load();
    return !filter || filter(object, scriptClass);
}

RuntimeClassVersionTable& GetRuntimeClassVersionTable()
{
    static RuntimeClassVersionTable* table = [] {
        auto* t = new RuntimeClassVersionTable();
        (*t)[48] = (1u << 16) | 1u;   // Shader: version 1, minimum 1
        return t;
    }();
    return *table;
}

void RegisterRuntimeClassVersion(int32_t classID, int32_t version, int32_t minimumVersion)
{
    // The minimum goes in the upper 16 bits and the version in the lower 16: version 5 with
    // minimum 2 is stored as 0x00020005. Registering a class again replaces its entry.
    GetRuntimeClassVersionTable()[classID] = (uint32_t(minimumVersion) << 16) | (uint32_t(version) & 0xFFFFu);
}

void AssetBundleAssetRequest::CollectLoadedAssets(std::vector<Object*>& out, bool firstOnly)
{
    out.clear();
    // Asking for results early finishes the request on the spot instead of returning an incomplete
    // list.
    if (!IsDone())
        Integrate();
    for (const auto& entry : m_Entries)
    {
        Object* object = entry.second.asset;
        // Entries whose object could not be resolved or has another type are skipped, so the
        // result may be shorter than m_Entries, or empty.
        if (object && AssetBundleObjectMatchesType(object, m_ScriptClass))
        {
            out.push_back(object);
            if (firstOnly)
                return;
        }
    }
}

Object* AssetBundleAssetRequest::GetLoadedAsset()
{
    std::vector<Object*> found;
    CollectLoadedAssets(found, true);
    return found.empty() ? nullptr : found.front();
}

void AssetBundleAssetRequest::GetLoadedAssets(std::vector<Object*>& out)
{
    CollectLoadedAssets(out, false);
}

void AssetBundleAssetRequest::CollectPreloadList(std::vector<InstanceID>& out)
{
    AssetBundle* bundle = m_Bundle;
    static const std::vector<ConstantString> kNone;
    // When the bundle no longer resolves, an empty dependency list stands in for its own.
    const std::vector<ConstantString>& dependencies = bundle ? bundle->m_Dependencies : kNone;
    GetAssetBundleManager().CollectPreloadObjects(bundle, dependencies, false, m_PreloadList);
    GetAssetBundleManager().CollectPreloadObjects(bundle, dependencies, false, m_SecondList);
    // Both member lists are updated in place; the copy is skipped when the caller passed
    // m_PreloadList itself.
    if (&out != &m_PreloadList)
        out = m_PreloadList;
}

void AssetBundleAssetRequest::Integrate()
{
    std::vector<InstanceID> ids;
    CollectPreloadList(ids);
    for (InstanceID id : ids)
        (void)static_cast<Object*>(PPtr<Object>::FromInstanceID(id));
    // Set last, after every object on the list has been resolved.
    m_Integrated = true;
}

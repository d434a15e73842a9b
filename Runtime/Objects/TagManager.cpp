/*
 * Keeps the names and numbers of tags, layers and sorting layers and answers lookups in both
 * directions. Reset fills in the built-in names; reading stored data runs Reset first and then
 * registers the project's names on top through the same register methods. Tags and layers are
 * found through maps, while sorting layers are an ordered list whose positions give their values.
 * FinishSortingLayers must follow a read of that list, because the values count from the default
 * layer's position.
 */
#include "Runtime/Objects/TagManager.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Serialize/TransferFunctions.h"

TagManager::TagManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

TagManager::~TagManager()
{
    m_StringToTag.clear();
    m_TagToString.clear();
    m_StringToLayer.clear();
    m_SortingLayers.clear();
}

TagManager* GetTagManager()
{
    return static_cast<TagManager*>(GetManager(kTagManager));
}

// The containers are emptied first, since registration keeps what is already there: old names
// would stay and the defaults would be logged as duplicates.
void TagManager::Reset()
{
    Super::Reset();
    m_StringToTag.clear();
    m_TagToString.clear();
    m_StringToLayer.clear();
    for (core::string& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    m_SortingLayers.push_back(defaultLayer);
    m_DefaultSortingLayerIndex = 0;

    RegisterTag(0, "Untagged");
    RegisterTag(1, "Respawn");
    RegisterTag(2, "Finish");
    RegisterTag(3, "EditorOnly");
    RegisterTag(5, "MainCamera");
    RegisterTag(7, "GameController");
    RegisterTag(6, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
    RegisterLayer(5, "UI");
}

// Both maps keep their first entry. A name registered again under a second number still resolves
// to the first number, while both numbers give the name back.
void TagManager::RegisterTag(uint32_t number, const core::string& name)
{
    if (!m_StringToTag.emplace(name, number).second && !name.empty())
        ORVAN_LOG_MODE(("Default GameObject Tag: " + name + " already registered").c_str(), kLogModeLog, GetInstanceID());
    if (!m_TagToString.emplace(number, name).second)
        ORVAN_LOG_MODE(("Default GameObject Tag for name: " + name + " already registered").c_str(), kLogModeLog, GetInstanceID());
}

// Lookup by name keeps the first index a name was given, and a slot keeps its first non-empty
// name. Unnamed layers share the empty key, so that repeat is passed over without a log.
void TagManager::RegisterLayer(uint32_t index, const core::string& name)
{
    if (index >= kLayerCount)
        return;
    if (!m_StringToLayer.emplace(name, index).second && !name.empty())
        ORVAN_LOG_MODE(("Default GameObject BitMask: " + name + " already registered").c_str(), kLogModeLog, GetInstanceID());
    if (!m_LayerNames[index].empty())
        ORVAN_LOG_MODE(("Default GameObject BitMask for name: " + name + " already registered").c_str(), kLogModeLog, GetInstanceID());
    else
        m_LayerNames[index] = name;
}

int32_t TagManager::TagNameToNumber(const core::string& name) const
{
    auto it = m_StringToTag.find(name);
    return it == m_StringToTag.end() ? -1 : static_cast<int32_t>(it->second);
}

core::string TagManager::TagNumberToName(uint32_t number) const
{
    auto it = m_TagToString.find(number);
    return it == m_TagToString.end() ? core::string() : it->second;
}

int32_t TagManager::LayerNameToIndex(const core::string& name) const
{
    auto it = m_StringToLayer.find(name);
    return it == m_StringToLayer.end() ? -1 : static_cast<int32_t>(it->second);
}

core::string TagManager::LayerIndexToName(int32_t index) const
{
    // Compared unsigned: a negative index is out of bounds too.
    if (static_cast<uint32_t>(index) >= kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return core::string();
    }
    return m_LayerNames[index];
}

core::string TagManager::SortingLayerNameFromUniqueID(uint32_t id) const
{
    // Identifier 0 is the default layer by definition and answers Default whatever name a stored
    // entry with 0 carries.
    if (id == 0)
        return "Default";
    for (const SortingLayerEntry& e : m_SortingLayers)
        if (e.uniqueID == id)
            return e.name;
    return "<unknown layer>";
}

// Answers 0 for an empty or unknown name, the same as for the default layer, so the result alone
// does not tell these cases apart.
uint32_t TagManager::SortingLayerUniqueIDFromName(const core::string& name) const
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& e : m_SortingLayers)
        if (e.name == name)
            return e.uniqueID;
    return 0;
}

// The value is the distance from the default layer in the list. With the identifiers 5, 0, 9 the
// default index is 1, so 5 gives -1 and 9 gives 1; an unknown identifier gives 0.
int32_t TagManager::SortingLayerValue(uint32_t id) const
{
    if (id == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == id)
            return static_cast<int32_t>(i) - m_DefaultSortingLayerIndex;
    return 0;
}

bool TagManager::IsValidSortingLayerUniqueID(uint32_t id) const
{
    if (id == 0)
        return true;
    for (const SortingLayerEntry& e : m_SortingLayers)
        if (e.uniqueID == id)
            return true;
    return false;
}

// Puts a default layer in front when the list has no entry with identifier 0, then notes where the
// first such entry stands. An empty list becomes just the default layer with index 0.
void TagManager::FinishSortingLayers()
{
    bool hasDefault = false;
    for (const SortingLayerEntry& e : m_SortingLayers)
        hasDefault |= e.uniqueID == 0;
    if (!hasDefault)
    {
        SortingLayerEntry defaultLayer;
        defaultLayer.name = "Default";
        defaultLayer.uniqueID = 0;
        m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
    }
    m_DefaultSortingLayerIndex = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayerIndex = static_cast<int32_t>(i);
            break;
        }
}

template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else if constexpr (TransferFunction::kIsReading)
    {
        Reset();
        std::vector<core::string> tags;
        transfer.Transfer(tags, "tags", kDebugOnlyFieldFlag);
        // Only the type tree reader is asked whether the field was present; other readers count it
        // as read.
        bool tagsRead = true;
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            tagsRead = transfer.DidReadLastField();
        if (tagsRead)
        {
            // Empty entries use up no number: Enemy, empty, Boss become 20000 and 20001.
            uint32_t number = kFirstUserTag;
            for (const core::string& tag : tags)
                if (!tag.empty())
                    RegisterTag(number++, tag);
        }

        bool version1 = false;
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            version1 = transfer.StoredVersionIs(1);
        if (version1)
        {
            // Version 1 has a separate named field for each layer, such as Builtin Layer 0 and
            // User Layer 8.
            for (int i = 0; i < kLayerCount; ++i)
            {
                // Built-in layers are read over their names; user layers are registered.
                core::string name = m_LayerNames[i];
                const core::string field = i < kFirstUserLayer ? FormatString("Builtin Layer %d", i) : FormatString("User Layer %d", i);
                transfer.Transfer(i < kFirstUserLayer ? m_LayerNames[i] : name, field.c_str());
                if constexpr (TransferFunction::kIsReadingByTypeTree)
                    if (i >= kFirstUserLayer && transfer.DidReadLastField())
                        RegisterLayer(static_cast<uint32_t>(i), name);
            }
        }
        else
        {
            std::vector<core::string> layers(m_LayerNames, m_LayerNames + kLayerCount);
            transfer.Transfer(layers, "layers", kDebugOnlyFieldFlag);
            bool layersRead = true;
            if constexpr (TransferFunction::kIsReadingByTypeTree)
                layersRead = transfer.DidReadLastField();
            if (layersRead)
            {
                // A longer list is cut at 32 and a shorter one ends early: ten entries register
                // layers 8 and 9. Entries 0 to 7 are passed over, so the built-in names from Reset
                // stay.
                const size_t count = layers.size() < size_t(kLayerCount) ? layers.size() : size_t(kLayerCount);
                for (size_t i = kFirstUserLayer; i < count; ++i)
                    RegisterLayer(static_cast<uint32_t>(i), layers[i]);
            }
        }
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        FinishSortingLayers();
    }
    else
    {
        std::vector<core::string> tags;
        // The map is sorted by number, so this writes just the tags from 20000 to 30000 in
        // ascending order, the order in which reading numbers them again.
        for (auto it = m_TagToString.lower_bound(kFirstUserTag); it != m_TagToString.end() && it->first <= kLastUserTag; ++it)
            tags.push_back(it->second);
        transfer.Transfer(tags, "tags", kDebugOnlyFieldFlag);
        std::vector<core::string> layers(m_LayerNames, m_LayerNames + kLayerCount);
        transfer.Transfer(layers, "layers", kDebugOnlyFieldFlag);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
}
ORVAN_IMPLEMENT_SERIALIZE(TagManager)

/*
 * Declares the lookups between names and numbers and the containers behind them. Tags have a map
 * for each direction, layers pair a map with a fixed array, and sorting layers live in a list with
 * a remembered default position. The register methods fill both sides of a pair at once, and the
 * lookups are const.
 */
#pragma once
// The global manager (slot 2) that names tags, the 32 layers and the sorting
// layers, with the built-in defaults and the project's additions from data.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/LabelledAllocator.h"

class TagManager : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(TagManager, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(TagManager)
public:
    // Layers 0 to 7 are built in and 8 to 31 belong to the project. Project tags are numbered from
    // 20000, far above the built-in ones, and written up to 30000 inclusive.
    enum
    {
        kLayerCount = 32,
        kFirstUserLayer = 8,
        kFirstUserTag = 20000,
        kLastUserTag = 30000,
    };

    struct SortingLayerEntry
    {
        core::string name;
        // Starts at 1 because 0 marks the default layer, and a new entry must not pass for it.
        uint32_t uniqueID = 1;

        static const char* GetTypeString() { return "SortingLayerEntry"; }
        static constexpr bool kMightContainPPtr = false;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(name, "name");
            transfer.Align();
            transfer.Transfer(uniqueID, "uniqueID");
            transfer.Align();
        }
    };

    void Reset() override;
    bool SkipDependencyScan() const override { return true; }

    void RegisterTag(uint32_t number, const core::string& name);
    void RegisterLayer(uint32_t index, const core::string& name);
    int32_t TagNameToNumber(const core::string& name) const;
    core::string TagNumberToName(uint32_t number) const;
    int32_t LayerNameToIndex(const core::string& name) const;
    core::string LayerIndexToName(int32_t index) const;

    core::string SortingLayerNameFromUniqueID(uint32_t id) const;
    uint32_t SortingLayerUniqueIDFromName(const core::string& name) const;
    int32_t SortingLayerValue(uint32_t id) const;
    bool IsValidSortingLayerUniqueID(uint32_t id) const;
    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

protected:
    TagManager(MemoryLabel label, ObjectCreationMode mode);
    ~TagManager() override;

private:
    // std::less<> lets find compare a key with another comparable type without building a K first.
    template <class K, class V>
    using PermanentMap = std::map<K, V, std::less<>, LabelledAllocator<std::pair<const K, V>, kMemPermanent>>;

    void FinishSortingLayers();

    PermanentMap<core::string, uint32_t> m_StringToTag;
    PermanentMap<uint32_t, core::string> m_TagToString;
    PermanentMap<core::string, uint32_t> m_StringToLayer;
    core::string m_LayerNames[kLayerCount];
    std::vector<SortingLayerEntry> m_SortingLayers;
    // Position in m_SortingLayers that counts as value 0; it must be found anew when the list
    // changes.
    int32_t m_DefaultSortingLayerIndex = 0;
};

TagManager* GetTagManager();

#pragma once
// Dresses the place of the fight: one hidden decoration per layout text of the
// layout folder, built once; the battlefield's anchor nearest to the fight
// shows a drawn decoration, the one before it stays until the next move, and
// the same layout never comes twice in a row.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Utilities/PrefabLayoutLoader.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class Battlefield;
class Character;
class FloorState;

class SpotDecorations : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kLayoutFolder = "Decorations/Spots";
    static constexpr const char* kNamePrefix = "Spot decoration ";
    static constexpr const char* kLogPrefix = "Spot decorations: ";
    // No spot: a battlefield without anchors.
    static constexpr int32_t kNoSpot = -1;

    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();

    // The index of the battlefield's anchor nearest to the point (the first on ties); kNoSpot without anchors.
    static int32_t NearestSpot(const Battlefield& field, OrvanEngine::Vector3 point);
    // A random layout other than the previous one; the previous one only when no other exists; "" without layouts.
    std::string PickName() const;
    void ShowAt(const std::string& name, const Battlefield& field, int32_t spot);
    void HideCurrent();
    void HidePrevious();
    void HideAll();
    void KeepAsPrevious();
    void ShowNewAt(const Battlefield& field, int32_t spot);

    // Event 5: the loaded floor's start anchor.
    void ShowAtBattlefield(Battlefield* field);
    // Event 10: where a character other than a hero arrived.
    void FollowCharacter(Character* character);
    void OnGameReady();
    void OnFloorExited(FloorState*);

    const std::vector<std::string>& get_LayoutNames() const { return m_LayoutNames; }
    const OrderedDict<std::string, OrvanEngine::Ref<PrefabLayoutLoader>>& get_Decorations() const { return m_Decorations; }
    const std::string& get_CurrentName() const { return m_CurrentName; }
    int32_t get_CurrentSpot() const { return m_CurrentSpot; }
    const std::string& get_PreviousName() const { return m_PreviousName; }
    int32_t get_PreviousSpot() const { return m_PreviousSpot; }

private:
    void Hide(std::string& name, int32_t& spot);

    std::vector<std::string> m_LayoutNames;
    OrderedDict<std::string, OrvanEngine::Ref<PrefabLayoutLoader>> m_Decorations;
    std::string m_CurrentName;
    int32_t m_CurrentSpot = kNoSpot;
    std::string m_PreviousName;
    int32_t m_PreviousSpot = kNoSpot;
};

void RegisterSpotDecorationClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

#pragma once
// Markers on the characters while an ability of a marked kind runs on them: the start of the
// ability's use (event 27) puts one on its user, drawn with the kind's material, and its end
// (event 30) takes the user's markers of that kind away; a character's death takes all of its
// own, the floor's exit every marker. Only the kinds with a material are marked (16 and 15);
// any other kind is passed over, with one warning a kind. Markers come from the runner's pool.
// A marked character keeps its mark of the fight (Character::IsMarked) until its fight state is reset.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Config/ConfigEnums.h"
#include "Game/Events/GameEventList.h"
#include "Game/Generic/ObjectPool.h"
#include "Game/Screens/TutorialTargetMarker.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class Character;
class FloorState;

class CharacterEffectMarkers : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kMaterialPath16 = "Materials/EffectMarker16";
    static constexpr const char* kMaterialPath15 = "Materials/EffectMarker15";

    using MarkerPool = ObjectPool<OrvanEngine::Ref<TutorialTargetMarker>>;

    // Filled on start from the two resources; a kind already given one keeps it.
    std::map<int32_t, OrvanEngine::Ref<OrvanEngine::Material>> MaterialsByKind;
    std::vector<OrvanEngine::Ref<TutorialTargetMarker>> ActiveMarkers;
    // Where markers come from; none: the tutorial runner's marker pool.
    MarkerPool* Pool = nullptr;

    void Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    void Add(Character* character, int32_t kind);
    // The character's markers of the kind, walked from the end; a pair without a marker changes nothing.
    void Remove(Character* character, int32_t kind);
    void RemoveOf(Character* character);
    void RemoveAll();

    void OnEffectStarted(Character* character, SkillKind kind, float castTime, AnyObject context);
    void OnEffectEnded(Character* character, SkillKind kind, AnyObject context);
    void OnCharacterDied(Character* character, Character* by, bool flag, SkillKind kind);
    void OnFloorExited(FloorState* floor);

private:
    void LoadMaterials();
    MarkerPool* Markers() const;
    void Release(const OrvanEngine::Ref<TutorialTargetMarker>& marker);
    bool m_Subscribed = false;
    bool m_Loaded = false;
    std::set<int32_t> m_Warned;
};

void RegisterCharacterEffectMarkerClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

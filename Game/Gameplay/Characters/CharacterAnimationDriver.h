#pragma once
// On a character's look (its scene view's model): drives the look's animator from the
// fight. Speed every frame from the look's horizontal displacement over the frame time; Attack when
// the character starts an attack, Hit when it takes damage, Dead when it falls.
// A pooled view shown again starts over in Idle. The combat animation rules
// that come later replace this small driver.
#include <string>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Character;
class IGameEvents;

class CharacterAnimationDriver : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kLogPrefix = "Fight: ";

    void Update();
    // The look's clip event at the attack's blow: "Fight: strike <name>" while the fight is watched.
    void OnStrike();
    // The character the look is dressed for: back to Idle, no speed carried over.
    void Begin(const std::string& characterName);
    const std::string& GetName() const { return m_Name; }
    // Whether the dressed character still fights: its floor is not finished and it has not fallen.
    // A fallen fighter's attack plays on under its fall's blend; its swing and blow are no fight's.
    bool Fights();

    // The fight's events move the animators of the characters they name.
    static void Listen(IGameEvents& events);
    // Whether a look (an animator's object) is dressed for a fight character, and whether
    // that character is the player's active hero (what a lock of the player's input may come from).
    static bool DressesACharacter(OrvanEngine::GameObject* look);
    static bool IsActiveHerosLook(OrvanEngine::GameObject* look);
    // The console word "animators".
    static void RegisterCommands();
    // "Animators: <name> <state> t <normalised time> hand <x> <y> <z>", three decimals.
    static std::string StateText(const std::string& name, const char* state, float normalizedTime, OrvanEngine::Vector3 hand);

private:
    // Found once per dressing: a steady frame asks the engine for nothing it must allocate.
    bool Bind();

    std::string m_Name;
    OrvanEngine::Ref<OrvanEngine::Component> m_Animator;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Body;
    OrvanEngine::Vector3 m_LastPosition;
    bool m_HasLastPosition = false;
};
} // namespace Game

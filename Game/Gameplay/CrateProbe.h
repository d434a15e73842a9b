#pragma once
// A crate that tells what it lands on: at its start it looks straight down and
// names the collider below it, and it names what it first collides with.
#include <string>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Physics.h"

namespace Game
{
class CrateProbe : public OrvanEngine::MonoBehaviour
{
public:
    float probeDistance = 10.0f;   // how far below the crate the start-up ray looks

    void Start();
    void OnCollisionEnter(OrvanEngine::Ref<OrvanEngine::Collision> collision);

    // "CrateProbe: <crate> sees <name> below" / "CrateProbe: <crate> landed on <name>"
    static std::string BelowText(const std::string& crate, const std::string& below);
    static std::string LandedText(const std::string& crate, const std::string& other);
};
} // namespace Game

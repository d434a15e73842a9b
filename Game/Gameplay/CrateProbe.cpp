/*
 * Writes a log line for the nearest collider straight below the object when it starts, and another
 * when a collision is reported to it. Both texts come from static builders that take plain
 * strings, so the wording can be used without any physics.
 */
#include "Game/Gameplay/CrateProbe.h"

#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Transform.h"

namespace Game
{
using namespace OrvanEngine;

void CrateProbe::Start()
{
    Ref<RaycastHit> hit;
    const Vector3 from = get_transform()->get_position();
    // hit is read in this branch alone, because a ray that meets nothing leaves no collider to
    // name.
    if (Physics::Raycast(from, Vector3(0, -1, 0), hit, probeDistance))
        Debug::Log(BelowText(ToUTF8(get_name()), ToUTF8(hit->get_collider()->get_name())));
    else
        Debug::Log(BelowText(ToUTF8(get_name()), "nothing"));
}

void CrateProbe::OnCollisionEnter(Ref<Collision> collision)
{
    // Only the first landing is news.
    if (collision == nullptr || collision->get_collider() == nullptr)
        return;
    Debug::Log(LandedText(ToUTF8(get_name()), ToUTF8(collision->get_collider()->get_name())));
}

std::string CrateProbe::BelowText(const std::string& crate, const std::string& below) { return "CrateProbe: " + crate + " sees " + below + " below"; }

std::string CrateProbe::LandedText(const std::string& crate, const std::string& other) { return "CrateProbe: " + crate + " landed on " + other; }
} // namespace Game

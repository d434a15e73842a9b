/*
 * Counts updates up to a limit, then shifts its transform once in world space.
 */
#include "Game/Samples/Mover.h"

#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Transform.h"

namespace Game
{
using namespace OrvanEngine;

void Mover::Update()
{
    if (framesSeen > delay)
        return;
    // With delay 30, thirty updates return here; the 31st moves and leaves framesSeen at 31, which
    // the check above then stops.
    if (framesSeen++ < delay)
        return;
    get_transform()->Translate(offset, Space::World);
    Debug::Log(MovedText(ToUTF8(get_name()), get_transform()->get_position()));
}

std::string Mover::MovedText(const std::string& name, const Vector3& position) { return "Mover: " + name + " moved to " + position.ToString(); }
} // namespace Game

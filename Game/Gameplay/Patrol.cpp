#include "Game/Gameplay/Patrol.h"

#include <string>

#include "ScriptApi/System.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/TypedLookups.h"
#include "ScriptApi/Transform.h"

namespace Game
{
using namespace OrvanEngine;

void Patrol::Update()
{
    // With a character controller the walk goes through it (and stops at walls).
    if (Ref<CharacterController> controller = GetComponent<CharacterController>())
    {
        const CollisionFlags flags = controller->Move(step);
        // Once, as the walk first finds ground under the controller.
        if ((flags & CollisionFlagsBelow) && !groundReported)
        {
            groundReported = true;
            Debug::Log("Patrol: " + ToUTF8(get_name()) + " walks on the ground through its character controller");
        }
    }
    else
        get_transform()->Translate(step, Space::World);
}

Enumerator Patrol::Start()
{
    for (int32_t report = 1; report <= reports; ++report)
    {
        for (int32_t frame = 0; frame < reportEvery; ++frame)
            co_yield nullptr;
        // The object may have gone while the coroutine waited.
        if (!get_transform())
            co_return;
        Debug::Log(ReportText(ToUTF8(get_name()), get_transform()->get_position(), report));
    }
}

std::string Patrol::ReportText(const std::string& name, const Vector3& position, int32_t report)
{
    return "Patrol: " + name + " at " + position.ToString() + ", report " + std::to_string(report);
}
} // namespace Game

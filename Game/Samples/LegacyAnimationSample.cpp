#include "Game/Samples/LegacyAnimationSample.h"

#include <cstdio>

#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
void LegacyAnimationSample::OnBeat()
{
    ++beats;
    OrvanEngine::Ref<OrvanEngine::Transform> transform = get_transform();
    if (!transform)
        return;
    const OrvanEngine::Vector3 p = transform->get_position();
    OrvanEngine::Debug::Log(BeatText(beats, OrvanEngine::Time::get_time(), p.x, p.y));
    // The copy outside the view is culled by its renderer: its clip never moves it.
    if (OrvanEngine::Ref<OrvanEngine::GameObject> culled = OrvanEngine::GameObject::Find("CulledBob"))
        if (OrvanEngine::Ref<OrvanEngine::Transform> t = culled->get_transform())
        {
            const OrvanEngine::Vector3 q = t->get_position();
            char text[120];
            std::snprintf(text, sizeof(text), "LegacyAnimationSample: the culled copy is at (%.3f, %.3f)", static_cast<double>(q.x), static_cast<double>(q.y));
            OrvanEngine::Debug::Log(text);
        }
}

std::string LegacyAnimationSample::BeatText(int32_t beat, float time, float x, float y)
{
    char text[160];
    std::snprintf(text, sizeof(text), "LegacyAnimationSample: beat %d at time %.3f, at (%.3f, %.3f)", static_cast<int>(beat),
                  static_cast<double>(time), static_cast<double>(x), static_cast<double>(y));
    return text;
}
} // namespace Game

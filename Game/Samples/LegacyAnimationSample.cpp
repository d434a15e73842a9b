#include "Game/Samples/LegacyAnimationSample.h"

#include <cstdio>

#include "ScriptApi/Debug.h"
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
}

std::string LegacyAnimationSample::BeatText(int32_t beat, float time, float x, float y)
{
    char text[160];
    std::snprintf(text, sizeof(text), "LegacyAnimationSample: beat %d at time %.3f, at (%.3f, %.3f)", static_cast<int>(beat),
                  static_cast<double>(time), static_cast<double>(x), static_cast<double>(y));
    return text;
}
} // namespace Game

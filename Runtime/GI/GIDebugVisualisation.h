#pragma once
// A diagnostic overlay of real-time GI: after a camera's frame render it shows one
// debug texture of one renderer's system over that renderer's lightmap layout, and
// may step through every renderer of real-time GI at an interval. One engine-wide
// state; with its initial values it draws nothing. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Utilities/Hash128.h"

class AABB;
class Object;

struct GIDebugVisualisation
{
    int32_t target = 0;   // instance ID of the renderer or terrain shown
    int32_t textureType = 3;
    Hash128 systemGuid;
    Hash128 textureKey;
    int32_t texture = 0;   // instance ID of the owned debug texture
    int32_t filterMode = 0;
    bool cycling = false;
    bool paused = false;
    int32_t index = 0;
    float interval = 2.0f;
    double nextStepTime = 0;
};

struct GIDebugCandidate
{
    int32_t object = 0;
    Hash128 systemGuid;
};

bool HasGIDebugVisualisation();
GIDebugVisualisation* GetGIDebugVisualisation();
// The state's life: engine start to cleanup (the static-initialisation entry calls these).
void CreateGIDebugVisualisation();
void DestroyGIDebugVisualisation();

std::vector<GIDebugCandidate> CollectGIDebugCandidates();
void StepGIDebugVisualisation(GIDebugVisualisation& state, int32_t step);
void RefreshGIDebugTexture(GIDebugVisualisation& state);
// The world box drawn around the target: a mesh renderer's bounds, a terrain's from the
// terrain module; false for anything else, or a terrain without the module.
bool GetGIDebugTargetBounds(Object& target, AABB& bounds);
// now: seconds since start-up (the time manager's real time in the player).
void DrawGIDebugVisualisation(GIDebugVisualisation& state, double now);

#pragma once
// Distances between characters and tests of the ground, for the movement code
// and the AI. Layer masks are engine layer masks; -1 means the engine's default
// raycast layers (every layer but the ignore-raycast one).
#include <cstdint>

#include "ScriptApi/Physics.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Character;

struct PhysicsQueries
{
    // A ray straight down from the transform over the collider's half height plus the margin.
    static bool GroundCastUnder(const OrvanEngine::Ref<OrvanEngine::Transform>& transform, const OrvanEngine::Ref<OrvanEngine::Collider>& collider,
                                int32_t layerMask, float margin);
    // A sphere cast straight down from the origin; whether it hit anything.
    static bool CastDown(int32_t layerMask, OrvanEngine::Vector3 origin, float maxDistance, float radius);
    // Between the scene transforms of the two characters (a missing one: the null-reference error).
    static float DistanceBetween(const Character* a, const Character* b);
    static float DistanceTo(const Character* character, OrvanEngine::Vector3 point);
    // A ray straight down from the point over the distance.
    static bool ProbeGround(int32_t layerMask, OrvanEngine::Vector3 point, float distance);
    // Shortens the velocity by factor x dt of its length, never below zero.
    static void Decelerate(OrvanEngine::Vector3& velocity, float factor, float dt);
    // The mask of the game's ground layer ("Floors"); the default layers while the layer is unknown.
    static int32_t GroundMask();
};
} // namespace Game

#pragma once
// One wind simulation state of a tree: current and target direction and
// strength with their blend intervals, the time it was advanced to, and what an
// advance produces for the tree shaders (ten time increments and the 15 wind
// vectors, in the order of the "_ST_Wind..." properties).
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

struct SpeedTreeWindParams
{
    float strengthResponse = 5.0f;    // seconds for a full change of strength
    float directionResponse = 2.5f;   // seconds to turn to the opposite direction
    // The motion the vectors describe, per unit of strength.
    float globalHeight = 0.2f, globalAmount = 0.3f;
    float branchDistance = 0.4f, branchTwitch = 0.2f, branchWhip = 0.3f;
    float leafRipple = 0.1f, leafTumble = 0.2f, leafTwitch = 0.15f, frondRipple = 0.25f;
    float gustFrequency = 0.3f, gustAmount = 0.25f;
    // Oscillation rates of the ten animated times (cycles a second at strength 1).
    float frequencies[10] = {0.6f, 1.1f, 1.7f, 2.3f, 1.4f, 3.1f, 2.7f, 1.2f, 3.5f, 2.0f};
};

enum SpeedTreeWindVector
{
    kWindVector,
    kWindGlobal,
    kWindBranch,
    kWindBranchTwitch,
    kWindBranchWhip,
    kWindBranchAnchor,
    kWindBranchAdherences,
    kWindTurbulences,
    kWindLeaf1Ripple,
    kWindLeaf1Tumble,
    kWindLeaf1Twitch,
    kWindLeaf2Ripple,
    kWindLeaf2Tumble,
    kWindLeaf2Twitch,
    kWindFrondRipple,
    kWindVectorCount
};

struct SpeedTreeWind
{
    SpeedTreeWindParams params;
    float currentStrength = 0.0f;
    Vector3f currentDirection = Vector3f(1, 0, 0);
    double currentTime = 0.0;

    float targetStrength = 0.0f;
    double strengthStart = 0.0, strengthEnd = 0.0;
    float strengthAtStart = 0.0f;

    Vector3f targetDirection = Vector3f(1, 0, 0);
    Vector3f halfwayDirection = Vector3f(1, 0, 0);
    double directionStart = 0.0, directionEnd = 0.0;
    Vector3f directionAtStart = Vector3f(1, 0, 0);

    float timeIncrements[10] = {};
    Vector4f vectors[kWindVectorCount] = {};

    SpeedTreeWind() = default;
    explicit SpeedTreeWind(const SpeedTreeWindParams& p) : params(p) {}

    void SetDirectionAndStrength(const Vector3f& direction, float strength);
    void SetTime(double time) { currentTime = time; }
    // Still blending towards a target at the current time.
    bool IsChanging() const { return currentTime < strengthEnd || currentTime < directionEnd; }
    // Moves the current values towards the targets up to the time and computes
    // the increments since the last advance and the shader vectors.
    void Advance(double time);
    // Adds this state's increments to ten accumulated times.
    void AccumulateTimes(float* times) const;
};

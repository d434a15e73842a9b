#pragma once
// The muscle clip of a clip made for the animator, built from its keyed curves: each
// transform curve (position 3 values, rotation 4, scale 3) and float curve becomes
// channels of the clip's value binding, in the order streamed, dense, constant. A curve
// that holds one value is a constant; a curve asked to be dense is sampled at the clip's
// rate; the others are streamed as their Hermite segments, a frame per key time, with a
// closing frame beyond the stop time. A clip with root curves gets its average speeds (the
// root's move from start to stop, turned about +Y only, over the duration); a humanoid clip its
// start root and feet and its pose change across the cycle.
#include <string>
#include <vector>

class AnimationClip;

struct MuscleClipOptions
{
    // One flag a float curve: sample it densely.
    std::vector<bool> denseFloatCurves;
    bool loopTime = false;
    // The clip's motion settings, stored as they are for the root motion and human pose.
    bool mirror = false;
    bool loopBlend = false;
    bool loopBlendOrientation = false;
    bool loopBlendPositionY = false;
    bool loopBlendPositionXZ = false;
    bool keepOriginalOrientation = false;
    bool keepOriginalPositionY = true;
    bool keepOriginalPositionXZ = false;
    bool heightFromFeet = false;
    float cycleOffset = 0;
    float level = 0;
    float orientationOffsetY = 0;
};

// Builds into the clip's allocator and sets the clip's muscle clip, its size and its generic
// bindings; false with the reason when the clip cannot have one (Euler curves).
bool BuildGenericMuscleClip(AnimationClip& clip, const MuscleClipOptions& options, std::string& error);

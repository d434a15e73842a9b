#pragma once
// The scene camera's fixed values: its resets, shake and field of view, the
// controller kind it adds, and the tuning of each controller kind.
#include <array>
#include <cstdint>

namespace Game
{
struct CameraConstants
{
    static constexpr std::array<float, 4> yawAngles = {0.0f, 90.0f, 180.0f, 270.0f};
    static constexpr float defaultFov = 60.0f;
    static constexpr float shakeAmplitude = 0.1f;
    static constexpr float shakeDecay = 0.01f;
    // 5: the follow controller; 0: the character follow rig.
    static constexpr int32_t controllerKind = 5;
    static constexpr float kind0Setting = 11.0f;
    // Read by the other controller kinds, in their order.
    static constexpr std::array<float, 13> otherKindValues = {20.0f, 10.0f, 0.3f, 130.0f, 2.0f, 5.0f, 0.02f, 7.0f, 10.0f, 2.0f, 4.0f, 1.3f, 0.05f};
    // The follow controller: approach rate per second, heading lead, heading blends.
    static constexpr float followRate = 15.0f;
    static constexpr float followLead = 1.0f;
    static constexpr float headingBlendSlow = 0.005f;
    static constexpr float headingBlendFast = 0.015f;
    // The followers the console can switch the rig to: the pull-back follower's rate and its
    // growth, decay and limit; the focus rate; the look-ahead rates, lead and smoothing.
    static constexpr float pullbackFollowRate = 11.0f;
    static constexpr float pullbackGrowth = 10.0f;
    static constexpr float pullbackDecay = 0.3f;
    static constexpr float pullbackLimit = 130.0f;
    static constexpr float focusRate = 2.0f;
    static constexpr float lookAheadSlowRate = 2.0f;
    static constexpr float lookAheadFastRate = 4.0f;
    static constexpr float lookAheadDistance = 1.3f;
    static constexpr float lookAheadSmoothing = 0.05f;
    // Where the scene camera waits while no floor is filmed.
    static constexpr float parkedZ = 100.0f;
};
} // namespace Game

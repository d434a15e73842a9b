#pragma once
// The per-frame touch table: platform touch callbacks write into 128 slots;
// once per displayed frame the table advances and a snapshot is taken that
// every reader sees for the whole frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"

namespace pal { class Touch; class View; struct Event; }

struct Touch
{
    int32_t fingerId;
    Vector2f position;
    Vector2f rawPosition;
    Vector2f deltaPosition;
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
    int32_t type;
    float pressure;
    float maximumPossibleForce;
    float radius;
    float radiusVariance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(Touch) == 68, "the script-side Touch copies these 68 bytes");

enum { kMaxTouchCount = 128 };

using PlatformTouchSet = std::vector<std::shared_ptr<pal::Touch>>;

void PlayerSendTouchesBegan(const PlatformTouchSet& touches, const pal::Event& event);
void PlayerSendTouchesMoved(const PlatformTouchSet& touches, const pal::Event& event);
void PlayerSendTouchesEnded(const PlatformTouchSet& touches, const pal::Event& event);
void PlayerSendTouchesCancelled(const PlatformTouchSet& touches, const pal::Event& event);
void ProcessTouchEvents(const PlatformTouchSet& changedTouches, const PlatformTouchSet& allTouches);
void UpdateTouchStates();
void InitTouchInput();
void ShutdownTouchInput();
void ResetTouches();
void SetViewTouchMode(const pal::View* view, int mode);   // 1 mapped into the rendering view, 0 ignored
void RemoveViewTouchMode(const pal::View* view);

unsigned GetTouchCount();
bool GetTouch(unsigned index, Touch& out);
unsigned GetActiveTouchCount();
// Advances once per touch update; the acceleration samples of one frame share it.
uint32_t GetTouchFrameCounter();
bool IsTouchPressureSupported();
bool IsMultipleTouchEnabled();
bool IsMousePresent();
bool IsTouchSupported();

// Set by the shell: the view touches are mapped into, and the calls made at the
// end of each advance (mouse emulation for display 0, then the controller poll).
extern const pal::View* (*gTouchRenderingView)();
extern void (*gTouchMouseEmulation)(int display);
extern void (*gTouchControllerPoll)();
// Clears capability answers (tests).
void ResetTouchCapabilities();

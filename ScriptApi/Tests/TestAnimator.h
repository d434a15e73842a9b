#pragma once
// For tests of code that drives animators: a small native animator component and
// controller asset (the engine's animation system is not part of these builds), and
// stand-ins for the animator's calls that record each call as
// "<call> <argument> ..." in order.
#include <string>
#include <vector>

#include "ScriptApi/Animator.h"

namespace OrvanEngine::scripttest
{
// Installs the native classes' factories; call before the script world starts.
void EnsureTestAnimator();
std::vector<std::string>& TestAnimatorCalls();
// A controller asset, ended by DestroyTestAnimatorController.
Ref<RuntimeAnimatorController> MakeTestAnimatorController();
void DestroyTestAnimatorController(const Ref<RuntimeAnimatorController>& controller);
} // namespace OrvanEngine::scripttest

#pragma once
// The engine side of OrvanEngine.Animation, AnimationState and AnimationClip's calls.
void RegisterLegacyAnimationBindings();

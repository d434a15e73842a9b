#pragma once
// The engine side of OrvanEngine.Animator's internal calls that need no animator.
void RegisterAnimatorBindings();

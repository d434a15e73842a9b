#pragma once
// The internal calls of OrvanEngine.Graphics' immediate mesh draws: they draw
// with the pass that script code set last through Material.SetPass.
void RegisterImmediateDrawBindings();

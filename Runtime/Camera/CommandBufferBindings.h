#pragma once
// The internal calls of OrvanEngine.Rendering.CommandBuffer (its recording onto
// the engine's command buffer) and of adding buffers to cameras and lights.
void RegisterCommandBufferBindings();

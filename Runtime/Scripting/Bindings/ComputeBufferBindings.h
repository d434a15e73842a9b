#pragma once
// OrvanEngine.ComputeBuffer: a native compute buffer held by its script object.
void RegisterComputeBufferBindings();

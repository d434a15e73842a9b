#pragma once
// The engine side of OrvanEngine.StaticBatchingUtility's two combine calls: the
// vertices of mesh instances into a new mesh, then the chosen sub-meshes' indices.
void RegisterStaticBatchingBindings();

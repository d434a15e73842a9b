#pragma once
// The engine side of level-of-detail groups and culling groups.
void RegisterCullingGroupBindings();   // OrvanEngine.CullingGroup
void RegisterLODGroupBindings();       // OrvanEngine.LODGroup

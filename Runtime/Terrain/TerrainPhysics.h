#pragma once
// The physics module the height maps build their height fields with; the player
// sets it when both modules run, tests set their own.
class IPhysics;
IPhysics* GetTerrainPhysics();
void SetTerrainPhysics(IPhysics* physics);

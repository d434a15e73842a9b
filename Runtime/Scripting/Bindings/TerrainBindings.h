#pragma once
// The engine side of OrvanEngine.Terrain and OrvanEngine.TerrainData, over the
// interface the terrain module installs (Runtime/Graphics/Terrain/TerrainModule.h).
void RegisterTerrainBindings();

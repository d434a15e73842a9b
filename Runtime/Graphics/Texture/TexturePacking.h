#pragma once
// Packs textures into one atlas texture and reports where each landed (texture coordinates).
#include "Runtime/Graphics/AtlasPacking.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

// A texture named twice gets one place; a null input gets (0, 0, 0, 0).
bool PackTextures(Texture2D& atlas, int maximumAtlasSize, int count, Texture2D** textures, AtlasRect* rectsOut, int padding, bool apply,
                  bool makeNoLongerReadable);
bool PackAtlas(Texture2D& atlas, int maximumSize, int count, Texture2D** textures, AtlasRect* rectsOut, int padding, uint32_t extraFlags);
void ApplyPackedAtlas(Texture2D& atlas, bool makeNoLongerReadable);

#pragma once
// The engine side of OrvanEngine.Sprite, SpriteRenderer, Sprites.DataUtility and
// LineRenderer, over the interfaces the sprites and lines modules install
// (Runtime/Graphics/Sprites/SpriteModule.h, LineRendererModule.h).
void RegisterSpriteBindings();

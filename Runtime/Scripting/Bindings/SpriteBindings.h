#pragma once
// The engine side of OrvanEngine.Sprite, SpriteRenderer and Sprites.DataUtility,
// over the sprites module's interface (Runtime/Graphics/Sprites/SpriteModule.h).
void RegisterSpriteBindings();

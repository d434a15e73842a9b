#pragma once
// What a character looks like on the floor: the prefab "Characters/<name>" of its
// prototype's first asset name, copied under its body. Bodies are pooled and
// serve any kind, so a body keeps its look only while it serves the same one.
#include <string>

#include "Game/Gameplay/Characters/Character.h"

namespace Game
{
struct CharacterLook
{
    static constexpr const char* kFolder = "Characters/";
    static constexpr const char* kChildPrefix = "Look ";

    // Puts the look of the character's prototype on its body and drops any other
    // look there; a prototype without an asset name, or a name without a prefab,
    // leaves the body bare.
    static void Dress(Character& character);
    // The look's name on a body ("Look <asset>"); empty without an asset name.
    static std::string ChildName(const Character& character);
};
} // namespace Game

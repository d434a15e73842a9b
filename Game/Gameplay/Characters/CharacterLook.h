#pragma once
// A pooled body's looks: the model of a character ("Characters/<name>" of its
// prototype's first asset name) is its scene view, beside the body; the body
// itself stays bare.
#include <string>

#include "Game/Gameplay/Characters/Character.h"

namespace Game
{
struct CharacterLook
{
    static constexpr const char* kFolder = "Characters/";
    static constexpr const char* kChildPrefix = "Look ";

    // Drops any look left under the character's body.
    static void Dress(Character& character);
    // The look's name on a body ("Look <asset>"); empty without an asset name.
    static std::string ChildName(const Character& character);
};
} // namespace Game

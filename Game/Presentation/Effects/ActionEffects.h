#pragma once
// The effects an action plays as it starts (gameplay event 27: the user, the action kind and
// its amount, the cast time). The rows are data (Effects/ActionEffects): for each row of the
// action's kind, in order, the kind plays on the user (for the amount, or its own length) or
// at its place; a row may skip companions or an amount of 0 or less. The data builder refuses
// a row whose action or kind is no member or whose kind has no prefab.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Base/Json.h"

namespace Game
{
class Character;

struct ActionEffectRow
{
    std::string action;
    std::string kind;
    bool on = true;
    bool ownLength = false;
    bool skipCompanions = false;
    bool skipNonPositive = false;
    static void Describe(JsonFields<ActionEffectRow>& f);
};

// Plays what a row asks; the effects manager is the player.
class IActionEffectPlayer
{
public:
    virtual ~IActionEffectPlayer() = default;
    virtual void PlayActionRowOn(Character& character, int32_t kind, float duration) = 0;
    virtual void PlayActionRowAt(Character& character, int32_t kind, float duration) = 0;
};

class ActionEffectTable
{
public:
    static constexpr const char* kTablePath = "Effects/ActionEffects";

    // The field and the fault of a row the game would skip; empty when it plays.
    static std::string Refusal(const ActionEffectRow& row);
    void Load();
    void SetRows(const std::vector<ActionEffectRow>& rows);
    size_t get_Count() const { return m_Rows.size(); }
    // The number of effects played.
    int32_t Play(IActionEffectPlayer& player, Character& character, int32_t actionKind, float amount) const;

private:
    struct Row
    {
        int32_t action = 0, kind = 0;
        bool on = true, ownLength = false, skipCompanions = false, skipNonPositive = false;
    };
    std::vector<Row> m_Rows;
};
} // namespace Game

#pragma once
// The combat feedback triggers by number: their names are the animator
// controllers' trigger names (the data builder checks them against a model's
// controller from this same list).
#define GAME_COMBAT_TRIGGER(X) X(None, 0) X(Attack, 1) X(Hit, 2) X(Death, 3) X(Ability, 4) X(Cheer, 5) X(Stagger, 6)

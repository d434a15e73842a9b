#pragma once
// The tutorial routine assets (Tutorial/*.json): every type name one the game's
// message factory has, every enum member one its type has, every constant name
// a balance constant.
#include <string>

bool CheckTutorialRoutines(const std::string& bytes, std::string& reason);

#pragma once
// The data builder's checks of 2D colliders as described: a box the engine could not
// build (a size not above zero, a value past the world's reach) is refused, naming the
// field and the range. Only for .cpp files (RapidJSON).
#include <string>

#include <rapidjson/document.h>

// classID of the described component; false with `field` (below the component) and
// `problem` when a value lies outside its range.
bool CheckCollider2DFields(int classID, const rapidjson::Value& fields, std::string& field, std::string& problem);

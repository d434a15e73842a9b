#pragma once
// The data builder's checks of a control's colour block as described (its normal,
// highlighted, pressed and disabled colours, colour multiplier and fade duration):
// a value the tint could not show as written is refused, naming the field. Only for
// .cpp files (RapidJSON).
#include <string>

#include <rapidjson/document.h>

class Object;

// Checks every colour block field of the described object (found by its type), and
// renames the block's older keys ("m_SelectedColor", "normalColor", ...) to the fields
// they stand for. False with `field` (a path below the component) and `problem`.
bool CheckColorBlockFields(Object& object, rapidjson::Value& fields, rapidjson::Value::AllocatorType& allocator, std::string& field,
                           std::string& problem);

// One block's description on its own: `at` is its field's name.
bool CheckColorBlock(const std::string& at, rapidjson::Value& block, rapidjson::Value::AllocatorType& allocator, std::string& field,
                     std::string& problem);

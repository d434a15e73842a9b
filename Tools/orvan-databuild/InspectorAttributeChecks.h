#pragma once
// The data builder's check of script fields whose registration carries an inspector
// attribute: an int field's value must name one of its list's choices by index, a text
// field's must be one of them, and an object field's reference must name an object of one
// of its three classes. Only for .cpp files (RapidJSON).
#include <string>

#include <rapidjson/document.h>

#include "Tools/orvan-databuild/JsonFields.h"

class Object;

// False with `field` (the script field's name) and `problem`; a field left out keeps its default.
bool CheckInspectorAttributeFields(Object& object, const rapidjson::Value& fields, const ReferenceResolver& resolve, std::string& field,
                                   std::string& problem);

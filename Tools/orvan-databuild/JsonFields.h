#pragma once
// Setting an engine object's serialized fields from a JSON description, by
// serialized field name, through the object's own transfer: the object's data
// is written, the described fields are replaced along its type tree, and the
// result is read back into the object. Only for .cpp files (RapidJSON).
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "Runtime/Objects/BaseObject.h"

// The deepest nesting of arrays and objects a description may have. A deeper
// text is refused before it is parsed: the parse and every walk over the
// values would otherwise take stack for each level.
constexpr size_t kMaxJsonNesting = 256;
// Whether the text's arrays and objects nest at most `limit` deep (strings skipped).
bool JsonNestingWithin(const std::string& text, size_t limit = kMaxJsonNesting);

// Gives the instance ID a reference text names; false when it names nothing.
typedef std::function<bool(const std::string& reference, InstanceID& id)> ReferenceResolver;

// `fields`: a JSON object keyed by serialized field names; keys in `ignored`
// (a NUL-separated list ending with an empty name) are skipped. On failure
// `error` names the field path and the problem; the object is left unchanged.
bool ApplyJsonFields(Object& object, const rapidjson::Value& fields, const ReferenceResolver& resolve, const char* const* ignored,
                     std::string& error);

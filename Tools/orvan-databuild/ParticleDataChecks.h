#pragma once
// The data builder's checks of particle systems and their renderers as described:
// every value the engine would clamp or cut on loading is refused instead, naming the
// field and the range, so authored effects play as written. Only for .cpp files (RapidJSON).
#include <string>

#include <rapidjson/document.h>

// classID of the described component; false with `field` (a path below the component)
// and `problem` when a value lies outside its range.
bool CheckParticleFields(int classID, const rapidjson::Value& fields, std::string& field, std::string& problem);

class Object;
// After every object of a file is described: false with `problem` when the object is a
// particle system whose sub-emitters lead back to it (spawning round them would never end).
bool CheckSubEmitterChain(const Object& object, std::string& problem);

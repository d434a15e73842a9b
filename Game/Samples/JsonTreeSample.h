#pragma once
// A sample scene object that reads a JSON text resource into a node tree at
// start, keeps the tree's binary form in a file of the persistent data folder,
// reads that file back and logs the form as Base64 text, so a check outside the
// engine can decode it with its own reading of the format.
#include <string>

#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class JsonTreeSample : public OrvanEngine::MonoBehaviour
{
public:
    std::string resource = "Texts/JsonTreeSample";
    std::string fileName = "json-tree.bin";

    void Start();

    static constexpr const char* kPrefix = "JsonTreeSample: ";
};
} // namespace Game

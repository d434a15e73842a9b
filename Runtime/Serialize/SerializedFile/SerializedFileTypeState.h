#pragma once
// Per-type state of an open serialized file: the stored tree in the engine's
// tree form and whether it matches the running class's tree.
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"

struct SerializedFile::TypeState
{
    TypeTree* storedTree = nullptr;   // owned
    int32_t comparison = -1;   // -1 not compared yet, 0 equal, 1 different

    TypeState();
    ~TypeState();
    void SetStoredTree(const SerializedTypeTree& tree);
};

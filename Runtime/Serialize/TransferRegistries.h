#pragma once
// Registries shared by every back end: renamed fields and type conversions of
// the stored-tree reader. Filled during start-up, read without a lock afterwards.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

class TypeTreeReadTransfer;
typedef bool (*ConversionFunction)(void* data, TypeTreeReadTransfer& transfer);

// From now on, asking a structure of `className` for `newName` also finds a stored
// field named `oldName`. The strings are kept by pointer (literals).
void RegisterAllowedFieldRename(const char* className, const char* oldName, const char* newName);
// The old names registered for (class name, new name), or null.
const dynamic_array<const char*>* GetAllowedFieldRenames(const char* className, const char* newName);

void RegisterTypeTreeConversion(const char* storedType, const char* expectedType, ConversionFunction function);
ConversionFunction FindTypeTreeConversion(const char* storedType, const char* expectedType);
void ClearTypeTreeConversions();

#pragma once
// Keeps a feature's material in step with the shader its graphics-settings
// entry names: made once with the shader, given the new shader when the entry
// changes, refused (with the error) when the shader has too few passes.
#include <cstdint>

#include "Runtime/Serialize/PPtr.h"

class Material;
struct BuiltinShaderSettings;

extern const char* const kTooFewPassesMessageFormat;

void SetupBuiltinShaderMaterial(const BuiltinShaderSettings& entry, PPtr<Material>& slot, int requiredPasses, uint32_t hideFlags);

// The material of a built-in feature: the shader the graphics settings name for
// that kind, else (no settings, or an entry naming no shader) the engine's own
// shader of that name through the script mapper, or of that file among the
// built-in resources. Null without any.
Material* GetBuiltinFeatureMaterial(int kind, const char* builtinShaderName, const char* builtinAssetName, PPtr<Material>& slot, int requiredPasses);

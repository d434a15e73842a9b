#pragma once
// Binding the legacy Animation component's curves to its hierarchy: each unique
// curve (path, class, attribute) gets a dense index and one bound record that
// says what the blended value is written to: a transform's local position,
// rotation, scale or Euler angles, a game object's active state, or a property
// of a renderer's material.
#include <cstdint>
#include <string_view>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/BaseObject.h"

class GameObject;
class Transform;

enum LegacyBindType : int32_t
{
    kLegacyUnbound = 0,
    kLegacyPosition = 1,
    kLegacyRotation = 2,
    kLegacyScale = 3,
    kLegacyEuler = 4,
    kLegacyActive = 7,
    kLegacyMaterialFloat = 10,
    kLegacyMaterialVector = 11,
    kLegacyMaterialScaleOffset = 12,
    // Any other class: bound through the engine's binding cache (a module's handler or a field).
    kLegacyGeneric = 13,
};

struct LegacyBoundCurve
{
    int32_t bindType = kLegacyUnbound;
    Object* target = nullptr;
    InstanceID targetInstanceID = 0;
    // Bit a: entry a of the active-state list drives this curve.
    uint32_t activeStateMask = 0;
    // Material properties: the material slot, the property's id and the component (0 to 3).
    int32_t materialIndex = 0;
    int32_t propertyID = -1;
    int32_t component = 0;
    GenericBoundCurve generic;
};

// The ELF hash of the path, xor 4, xor that of the attribute; never 0 or 1.
int32_t ComputeLegacyCurveHash(std::string_view path, std::string_view attribute);

// "[N]." (optional material slot), the property name and an optional ".x"/".r"/".scale.x"/... part.
// False when the text does not name a material property (an unknown letter, a slot that overflows).
struct MaterialAttribute
{
    int32_t materialIndex = 0;
    core::string property;
    int32_t kind = 0;   // one of the kLegacyMaterial* bind types
    int32_t component = 0;
};
bool ParseMaterialAttribute(std::string_view attribute, MaterialAttribute& out);

// Binds a curve of class 1 (game object), 4 (transform) or 21 (a material of the game
// object's first renderer) on the object at its path; false leaves the record unbound.
bool BindLegacyCurve(int32_t classID, GameObject& gameObject, std::string_view attribute, LegacyBoundCurve& out);
// Binds a curve of any other class through the binding cache.
bool BindGenericLegacyCurve(Transform& transform, std::string_view path, int32_t classID, int32_t script, std::string_view attribute, LegacyBoundCurve& out);
// Writes one blended float (active state and material properties); false when the material
// slot is out of range or there is no material.
bool SetLegacyBoundCurveValue(const LegacyBoundCurve& curve, float value);

// What the module needs of renderers, which live in a module above it: installed by the
// player at start-up; without them material curves stay unbound and culling sees nothing.
struct LegacyRendererAccess
{
    // The first renderer component of a game object, or null.
    Object* (*findRenderer)(GameObject& gameObject) = nullptr;
    int32_t (*materialCount)(Object& renderer) = nullptr;
    int32_t (*propertyID)(const char* name) = nullptr;
    // Writes into the renderer's own copy of material `index`; false when there is none.
    bool (*setMaterialValue)(Object& renderer, int32_t index, int32_t kind, int32_t propertyID, int32_t component, float value) = nullptr;
    bool (*isVisible)(Object& renderer) = nullptr;
};
void SetLegacyRendererAccess(const LegacyRendererAccess* access);
const LegacyRendererAccess* GetLegacyRendererAccess();

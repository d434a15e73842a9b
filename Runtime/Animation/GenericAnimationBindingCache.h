#pragma once
// The one engine-wide registry of animation bindings: modules register handlers
// for their component classes (renderers, lights, particle systems, ...), and
// curves named by path, class and attribute are turned into compact bindings
// and bound on a concrete game object: through a handler, a game object's
// active state, or a float/bool field found in the class's type tree.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Runtime/Camera/LightAnimationBinding.h"
#include "Runtime/Serialize/PPtr.h"

class GameObject;
class Object;
class Transform;

struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    int32_t script = 0;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    // Stored in a clip: the script as an object reference, no padding after the small fields.
    static const char* GetTypeString() { return "GenericBinding"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        PPtr<Object> reference = PPtr<Object>::FromInstanceID(script);
        transfer.Transfer(reference, "script");
        script = reference.GetInstanceID();
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

struct GenericBoundCurve
{
    void* valueAddress = nullptr;
    int32_t bindType = 0;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
    // A script reference field: the engine class its objects must be of.
    int32_t referencedClassID = -1;
    // What a handler was given when it bound (its value word and the target).
    AnimationBoundCurve handlerCurve;
};

enum GenericBindType : int32_t
{
    kGenericBindFloatField = 5,
    kGenericBindBoolField = 6,
    kGenericBindActive = 7,
    kGenericBindMuscleChannel = 8,
    kGenericBindScriptReference = 9,
};

// What binding needs of script components, which live in a module above this one: installed
// by the player at start-up; without it curves on script components stay unbound.
struct ScriptBindingAccess
{
    // The first script component of the game object whose script class is the one of the script
    // asset (or derives from it) and that has its script instance; null otherwise (also for an
    // instance ID that names no script asset).
    Object* (*findScriptComponent)(GameObject& gameObject, int32_t scriptInstanceID) = nullptr;
    // The component's script instance and its class (a key for the class's property table).
    void* (*instanceAddress)(Object& behaviour) = nullptr;
    const void* (*scriptClass)(Object& behaviour) = nullptr;
    // A direct field of the component's script class by name that holds an engine object:
    // its offset in the instance and the engine class it refers to; false for any other field.
    bool (*referenceField)(Object& behaviour, const char* fieldName, uint32_t& offset, int32_t& classID) = nullptr;
    // The object in a reference field (instance ID, 0 for none), and writing one (0 clears it;
    // true when the stored reference changed).
    InstanceID (*getReference)(void* field) = nullptr;
    bool (*setReference)(void* field, InstanceID instanceID) = nullptr;
};
void SetScriptBindingAccess(const ScriptBindingAccess* access);
const ScriptBindingAccess* GetScriptBindingAccess();

// CRC-32 (IEEE, reflected) of a name; 0 for the empty text.
uint32_t AnimationNameHash(std::string_view text);

class GenericAnimationBindingCache final : public IAnimationBindingRegistry
{
public:
    static constexpr int32_t kCustomSlotCount = 29;
    static constexpr int32_t kClassTableSize = 327;

    GenericAnimationBindingCache();
    ~GenericAnimationBindingCache() override;

    // IAnimationBindingRegistry: what the modules call at their registration.
    void RegisterBinding(int32_t classID, int32_t slot, IAnimationBinding* binding) override { RegisterCustomBinding(classID, slot, binding); }
    void UnregisterBinding(int32_t classID, int32_t slot) override;

    void RegisterCustomBinding(int32_t classID, int32_t slot, IAnimationBinding* binding);
    IAnimationBinding* GetCustomBinding(int32_t slot) const;
    size_t GetRegistrationCount() const { return m_Registrations.size(); }

    void CreateGenericBinding(std::string_view path, int32_t classID, int32_t script, std::string_view attribute, bool isObjectReference,
                              GenericBinding& out) const;
    // The value type (100001 bool, 100002 float, a class ID for references) or -1, unbound.
    int32_t BindGenericCurve(const GenericBinding& binding, Transform& transform, GenericBoundCurve& out);
    // Object-reference curves: through a module's handler or a script component's reference
    // field only; anything else answers -1 and leaves `out` untouched.
    int32_t BindObjectReferenceCurve(const GenericBinding& binding, Transform& transform, GenericBoundCurve& out);

    // The field property tables are built once per class (script classes once each).
    size_t GetBuiltClassTableCount() const;
    size_t GetScriptTableCount() const { return m_ScriptTables.size(); }
    // Script classes may go (a reload): their tables go with them.
    void DropScriptTables() { m_ScriptTables.clear(); }

private:
    struct Registration
    {
        int32_t classID;
        int32_t slot;
    };
    struct PropertyEntry
    {
        uint32_t hash;
        uint32_t offset;
        int32_t bindType;
        int32_t referencedClassID;
    };
    struct ScriptTable
    {
        const void* scriptClass;
        std::vector<PropertyEntry> entries;
    };
    const std::vector<PropertyEntry>& ClassTable(Object& component, int32_t classID);
    const std::vector<PropertyEntry>& ScriptPropertyTable(Object& behaviour, const ScriptBindingAccess& access);
    int32_t BindCustom(const GenericBinding& binding, GameObject& go, GenericBoundCurve& out);
    int32_t BindScriptProperty(const GenericBinding& binding, GameObject& go, GenericBoundCurve& out);

    std::vector<Registration> m_Registrations;
    IAnimationBinding* m_CustomBindings[kCustomSlotCount] = {};
    std::vector<std::unique_ptr<std::vector<PropertyEntry>>> m_ClassTables;
    std::vector<std::unique_ptr<ScriptTable>> m_ScriptTables;
    uint32_t m_ActiveHash = 0;
};

GenericAnimationBindingCache& GetGenericAnimationBindingCache();

float GetBoundCurveFloatValue(const GenericBoundCurve& curve);
// True when the stored value changed.
bool SetBoundCurveFloatValue(const GenericBoundCurve& curve, float value);
// Object-reference values as instance IDs (0 for none); the setter answers whether the stored
// reference changed (a handler's write answers false).
InstanceID GetBoundCurveObjectValue(const GenericBoundCurve& curve);
bool SetBoundCurveObjectValue(const GenericBoundCurve& curve, InstanceID instanceID);

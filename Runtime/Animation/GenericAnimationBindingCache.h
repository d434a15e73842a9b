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
    // What a handler was given when it bound (its value word and the target).
    AnimationBoundCurve handlerCurve;
};

enum GenericBindType : int32_t
{
    kGenericBindFloatField = 5,
    kGenericBindBoolField = 6,
    kGenericBindActive = 7,
    kGenericBindMuscleChannel = 8,
};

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

    // The field property tables are built once per class.
    size_t GetBuiltClassTableCount() const;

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
    };
    const std::vector<PropertyEntry>& ClassTable(Object& component, int32_t classID);

    std::vector<Registration> m_Registrations;
    IAnimationBinding* m_CustomBindings[kCustomSlotCount] = {};
    std::vector<std::unique_ptr<std::vector<PropertyEntry>>> m_ClassTables;
    uint32_t m_ActiveHash = 0;
};

GenericAnimationBindingCache& GetGenericAnimationBindingCache();

float GetBoundCurveFloatValue(const GenericBoundCurve& curve);
// True when the stored value changed.
bool SetBoundCurveFloatValue(const GenericBoundCurve& curve, float value);

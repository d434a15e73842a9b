#pragma once
// How animation clips reach the thirteen animatable properties of a light. The
// animation module finds a component's properties through bindings it keeps per
// class: for each curve it asks the binding to recognise the property path, to
// name the value's type, and then reads and writes the value on the target.
// Properties are matched by the CRC-32 of their path alone. Writes go through
// the light's own setters (or the same copy-on-write and refresh path).
#include <cstdint>
#include <string>

class Object;

// What a curve is bound to, as the animation module records it.
struct AnimationBoundCurve
{
    uint32_t hash = 0;
    Object* target = nullptr;
    bool isObjectReference = false;
};
struct AnimationGenericBinding
{
    uint32_t hash = 0;
    bool isObjectReference = false;
};

enum AnimationValueType : int32_t
{
    kAnimationValueUnknown = -1,
    kAnimationValueBool = 100001,
    kAnimationValueFloat = 100002,
};

// The smallest interface the animation module calls, in its slot order.
class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const AnimationBoundCurve& curve) const = 0;
    virtual void SetFloatValue(const AnimationBoundCurve& curve, float value) const = 0;
    virtual void SetPPtrValue(const AnimationBoundCurve& curve, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const AnimationBoundCurve& curve) const = 0;
    virtual bool GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const = 0;
    virtual int32_t GetValueType(const AnimationGenericBinding& binding, uint32_t& hashOut) const = 0;
    virtual std::string SerializedPropertyPathToCurveAttribute(const AnimationGenericBinding&) const { return std::string(); }
    virtual std::string CurveAttributeToSerializedPath(const AnimationGenericBinding&) const { return std::string(); }
    // Binding against the object the curve will drive: the value type, and in valueOut what the
    // bound curve carries from then on (an index or a binding word). Without a target of its
    // own a binding answers as GetValueType does.
    virtual int32_t BindValue(Object& target, const AnimationGenericBinding& binding, uint32_t& valueOut) const
    {
        (void)target;
        return GetValueType(binding, valueOut);
    }
    // The curve attribute of an object's serialized property path, empty when it has none.
    virtual std::string SerializedPathToAttribute(Object& target, const std::string& path) const
    {
        (void)target, (void)path;
        return std::string();
    }
};

// Where bindings register: the animation module installs one; with none, nothing registers.
class IAnimationBindingRegistry
{
public:
    virtual ~IAnimationBindingRegistry() = default;
    virtual void RegisterBinding(int32_t classID, int32_t bindingType, IAnimationBinding* binding) = 0;
    virtual void UnregisterBinding(int32_t classID, int32_t bindingType) = 0;
};
IAnimationBindingRegistry* GetAnimationBindingRegistry();
void SetAnimationBindingRegistry(IAnimationBindingRegistry* registry);

enum { kLightAnimationBindingType = 25, kLightAnimatedPropertyCount = 13 };

class LightPropertyBinding : public IAnimationBinding
{
public:
    LightPropertyBinding();
    float GetFloatValue(const AnimationBoundCurve& curve) const override;
    void SetFloatValue(const AnimationBoundCurve& curve, float value) const override;
    void SetPPtrValue(const AnimationBoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const AnimationBoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const override;
    int32_t GetValueType(const AnimationGenericBinding& binding, uint32_t& hashOut) const override;

    // The property's number (0..12) for a hash, -1 when it is none of them.
    int Find(uint32_t hash) const;
    uint32_t GetHash(int property) const { return m_Hashes[property]; }

private:
    uint32_t m_Hashes[kLightAnimatedPropertyCount];
};

// CRC-32 (the zlib checksum) of the path's bytes.
uint32_t AnimationPropertyHash(const std::string& path);
// The light class's start-up and clean-up: made and registered for class 108 when a registry exists.
void InitializeLightAnimationBinding();
void CleanupLightAnimationBinding();
const LightPropertyBinding* GetLightPropertyBinding();

#pragma once
// How animation clips reach renderers: the material slots (object-reference curves),
// float and vector-component properties of the materials (written into the renderer's
// own property sheet), the receive-shadows switch and a skinned renderer's blend-shape
// weights. The bindings hold no state; they are made at class start-up only when an
// animation module has installed its registry.
#include <cstdint>
#include <string>

#include "Runtime/Camera/GenericPropertyBinding.h"
#include "Runtime/Camera/LightAnimationBinding.h"

enum : int32_t
{
    kBlendShapeAnimationBindingType = 20,
    kRendererMaterialSlotBindingType = 21,
    kRendererMaterialPropertyBindingType = 22,
    kSpriteRendererBindingType = 23,
    kRendererReceiveShadowsBindingType = 26,
};

// The binding word of a material property: the property (its name's hash until bound),
// the component, whether the letter was a colour's, and whether it is a whole float.
enum : uint32_t
{
    kMaterialBindingPropertyMask = 0x0FFFFFFFu,
    kMaterialBindingComponentShift = 28,
    kMaterialBindingColorLetter = 1u << 30,
    kMaterialBindingWholeFloat = 1u << 31,
};

// "m_Materials.Array.data[N]": the renderer's material slot N.
class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const AnimationBoundCurve&, float) const override {}
    void SetPPtrValue(const AnimationBoundCurve& curve, int32_t instanceID) const override;
    int32_t GetPPtrValue(const AnimationBoundCurve& curve) const override;
    bool GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const override;
    int32_t GetValueType(const AnimationGenericBinding& binding, uint32_t& valueOut) const override;
};

// "material.NAME" (a float) or "material.NAME.C" (one component, C one of rgba or xyzw).
class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve& curve) const override;
    void SetFloatValue(const AnimationBoundCurve& curve, float value) const override;
    void SetPPtrValue(const AnimationBoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const AnimationBoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const override;
    // Turns the name hash into the property id, keeping the component bits.
    int32_t GetValueType(const AnimationGenericBinding& binding, uint32_t& valueOut) const override;
};

// "blendShape.CHANNEL": a skinned renderer's weight of the mesh's channel of that name.
class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve& curve) const override;
    void SetFloatValue(const AnimationBoundCurve& curve, float value) const override;
    void SetPPtrValue(const AnimationBoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const AnimationBoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const override;
    int32_t GetValueType(const AnimationGenericBinding&, uint32_t&) const override { return kAnimationValueUnknown; }
    int32_t BindValue(Object& target, const AnimationGenericBinding& binding, uint32_t& valueOut) const override;
    std::string SerializedPathToAttribute(Object& target, const std::string& path) const override;
    // The bound curve's channel index (in the binding's hash) as the serialized weight path.
    std::string CurveAttributeToSerializedPath(const AnimationGenericBinding& bound) const override;
};

// "m_Sprite" (an object reference): the sprite renderer's sprite. It has no float curves.
class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const AnimationBoundCurve&, float) const override {}
    void SetPPtrValue(const AnimationBoundCurve& curve, int32_t instanceID) const override;
    int32_t GetPPtrValue(const AnimationBoundCurve& curve) const override;
    bool GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const override;
    int32_t GetValueType(const AnimationGenericBinding& binding, uint32_t& valueOut) const override;
};

// At the renderer classes' start-up and clean-up; nothing happens without a registry.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
void RegisterBlendshapeBinding();
void UnregisterBlendshapeBinding();
void RegisterSpriteRendererBinding();
void UnregisterSpriteRendererBinding();
// The registered binding of a type (20, 21, 22, 23 or 26), null when none is registered.
const IAnimationBinding* GetRendererAnimationBinding(int32_t bindingType);

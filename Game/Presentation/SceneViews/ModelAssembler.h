#pragma once
// Builds a model under its object from a prefab: named renderers take other materials, parts
// are hung on named bones, the model's animator is set up, and the whole instance goes onto one
// layer at a given scale and turn. Building again replaces the instance. A floor's assembler
// builds when the game shows the floor (the scene views are up), so the floor scene on its
// own keeps its authored place empty.
#include <cstdint>
#include <string>

#include "ScriptApi/Animator.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class MaterialOverride : public OrvanEngine::ScriptObject
{
public:
    OrvanEngine::Ref<OrvanEngine::String> rendererName;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Material>>> materials;
};

class BoneAttachment : public OrvanEngine::ScriptObject
{
public:
    OrvanEngine::Ref<OrvanEngine::String> boneName;
    // A resource path ("Prefabs/TorchGlow").
    OrvanEngine::Ref<OrvanEngine::String> partPrefab;
    OrvanEngine::Vector3 localPosition{};
    OrvanEngine::Quaternion localRotation = OrvanEngine::Quaternion::get_identity();
    OrvanEngine::Vector3 localScale{1, 1, 1};
};

class AnimatorSettings : public OrvanEngine::ScriptObject
{
public:
    bool applyRootMotion = false;
    OrvanEngine::Ref<OrvanEngine::RuntimeAnimatorController> controller;
    int32_t cullingMode = 0;
    int32_t updateMode = 0;
};

class ModelAssembler : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kInstanceSuffix = " (assembled)";

    // A resource path ("Decorations/Statue").
    OrvanEngine::Ref<OrvanEngine::String> prefab;
    OrvanEngine::Vector3 localScale{1, 1, 1};
    OrvanEngine::Quaternion localRotation = OrvanEngine::Quaternion::get_identity();
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<MaterialOverride>>> materialOverrides;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<BoneAttachment>>> attachments;
    OrvanEngine::Ref<AnimatorSettings> animatorSettings;
    int32_t layer = 0;

    void Start();
    // The instance made from the prefab, in place of the last one (which goes at the frame's end);
    // none without a prefab.
    OrvanEngine::Ref<OrvanEngine::GameObject> Build();
    // Every active renderer under the instance takes the last override of its object's name;
    // one that none names is reported and keeps its own.
    void ApplyMaterials(const OrvanEngine::Ref<OrvanEngine::GameObject>& instance) const;
    std::string get_Prefab() const;
    std::string InstanceName() const;
    OrvanEngine::Ref<OrvanEngine::GameObject> get_Instance() const { return m_Instance; }

private:
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Instance;
};

void RegisterModelAssemblerClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

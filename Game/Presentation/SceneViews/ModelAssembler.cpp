/*
 * Turns authored settings into a model standing under the component's object. Start hands over to
 * Build only while a SceneViewManager is current; Build then copies the prefab, lets
 * ApplyMaterials dress it, hangs the parts, sets the animator and parents the result. The order
 * matters: materials go on before the parts are hung, the layer after. The name from InstanceName
 * links one Build to the next, since the old copy is found by it. m_Instance is filled only when a
 * build reaches its end.
 */
#include "Game/Presentation/SceneViews/ModelAssembler.h"

#include <functional>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Presentation/Tweens/TransformExtensions.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace assembler_detail
{
// Gives a fresh copy of the prefab, or null for an empty path, a missing resource or one that is
// not a game object. The copy has no parent yet, so the caller must hang it somewhere or destroy
// it.
OrvanEngine::Ref<OrvanEngine::GameObject> LoadPrefab(const std::string& path)
{
    if (path.empty() || !ResourceUtil::Exists(path))
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::GameObject> source = SoftCast<OrvanEngine::GameObject>(ResourceUtil::LoadAny(path));
    return source ? CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(source), "OrvanEngine.GameObject") : nullptr;
}

// A null string reads as empty, so an unset name or path can be compared and logged without a
// check at each call.
std::string AssemblerText(const OrvanEngine::Ref<OrvanEngine::String>& s) { return s ? s->ToUTF8() : std::string(); }

// Sets the object and then walks down its children, so parts hung on deep bones are reached as
// well.
void SetLayerBelow(const OrvanEngine::Ref<OrvanEngine::Transform>& t, int32_t layer)
{
    t->get_gameObject()->set_layer(layer);
    for (int32_t i = 0; i < t->get_childCount(); ++i)
        SetLayerBelow(t->GetChild(i), layer);
}
} // namespace assembler_detail

std::string ModelAssembler::get_Prefab() const { return assembler_detail::AssemblerText(prefab); }

// "Decorations/Statue" has its last slash at 11, so the name is "Statue (assembled)"; a path
// without a slash is used whole.
std::string ModelAssembler::InstanceName() const
{
    const std::string path = get_Prefab();
    const size_t slash = path.find_last_of('/');
    return (slash == std::string::npos ? path : path.substr(slash + 1)) + kInstanceSuffix;
}

void ModelAssembler::Start()
{
    // The floor as the game shows it; the scene alone stays as authored.
    if (SceneViewManager::Current())
        Build();
}

void ModelAssembler::ApplyMaterials(const OrvanEngine::Ref<OrvanEngine::GameObject>& instance) const
{
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& renderer : instance->GetComponentsInChildren<OrvanEngine::Renderer>(false))
    {
        if (!renderer)
            continue;
        const std::string name = renderer->get_gameObject()->get_name()->ToUTF8();
        OrvanEngine::Ref<MaterialOverride> chosen;
        // The search has no break, so of two entries naming the same renderer the later one stays
        // in chosen. Without a list each active renderer falls through to the error below.
        if (materialOverrides)
            for (const OrvanEngine::Ref<MaterialOverride>& o : *materialOverrides)
                if (o && assembler_detail::AssemblerText(o->rendererName) == name)
                    chosen = o;
        if (!chosen)
        {
            LogError("Model assembler: no material override names the renderer " + name);
            continue;
        }
        // An override without materials still counts as a match: the renderer keeps the prefab's
        // own and nothing is logged.
        if (chosen->materials)
            renderer->set_materials(chosen->materials);
    }
}

OrvanEngine::Ref<OrvanEngine::GameObject> ModelAssembler::Build()
{
    const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
    if (const OrvanEngine::Ref<OrvanEngine::Transform> previous = own->Find(OrvanEngine::MakeString(InstanceName())))
        OrvanEngine::Object::Destroy(previous->get_gameObject());
    // Cleared before a step can fail, so after a failed build get_Instance gives null and not the
    // copy just marked for destruction.
    m_Instance = nullptr;
    const OrvanEngine::Ref<OrvanEngine::GameObject> instance = assembler_detail::LoadPrefab(get_Prefab());
    if (!instance)
    {
        LogError("Model assembler: " + get_gameObject()->get_name()->ToUTF8() + " has no prefab at " + get_Prefab());
        return nullptr;
    }
    instance->set_name(OrvanEngine::MakeString(InstanceName()));
    // Done while the tree holds the prefab alone; with the parts already hung, their renderers
    // would be matched against the overrides too and reported when unnamed.
    ApplyMaterials(instance);
    const int32_t renderers = instance->GetComponentsInChildren<OrvanEngine::Renderer>(false).Length();
    std::string parts;
    if (attachments)
        for (const OrvanEngine::Ref<BoneAttachment>& a : *attachments)
        {
            if (!a)
                continue;
            // The bone is looked up before the part is copied, so an entry whose bone is missing
            // leaves no loose copy in the scene.
            const OrvanEngine::Ref<OrvanEngine::Transform> bone = TransformExtensions::FindByName(instance->get_transform(), assembler_detail::AssemblerText(a->boneName));
            if (!bone)
                continue;
            const OrvanEngine::Ref<OrvanEngine::GameObject> part = assembler_detail::LoadPrefab(assembler_detail::AssemblerText(a->partPrefab));
            if (!part)
            {
                LogError("Model assembler: no part prefab at " + assembler_detail::AssemblerText(a->partPrefab) + " for the bone " + assembler_detail::AssemblerText(a->boneName));
                continue;
            }
            const std::string path = assembler_detail::AssemblerText(a->partPrefab);
            // "Prefabs/TorchGlow" becomes "TorchGlow". Without a slash find_last_of gives npos,
            // and npos + 1 wraps to 0, which keeps the whole path.
            part->set_name(OrvanEngine::MakeString(path.substr(path.find_last_of('/') + 1)));
            part->get_transform()->SetParent(bone, false);
            part->get_transform()->set_localPosition(a->localPosition);
            part->get_transform()->set_localRotation(a->localRotation);
            part->get_transform()->set_localScale(a->localScale);
            parts += ", part " + part->get_name()->ToUTF8() + " on " + assembler_detail::AssemblerText(a->boneName);
        }
    if (const OrvanEngine::Ref<OrvanEngine::Animator> animator = instance->GetComponentInChildren<OrvanEngine::Animator>())
    {
        // A model with an animator and no settings would run on whatever the prefab left it.
        if (!animatorSettings)
        {
            LogError("Model assembler: " + InstanceName() + " has an animator but no animator settings");
            // Parts hung so far are children of the instance and go with it; m_Instance is still
            // null here.
            OrvanEngine::Object::Destroy(instance);
            return nullptr;
        }
        animator->set_runtimeAnimatorController(animatorSettings->controller);
        animator->set_updateMode(static_cast<OrvanEngine::AnimatorUpdateMode>(animatorSettings->updateMode));
        animator->set_cullingMode(static_cast<OrvanEngine::AnimatorCullingMode>(animatorSettings->cullingMode));
        animator->set_applyRootMotion(animatorSettings->applyRootMotion);
    }
    // Hung only now, so a model turned away above never appears under this object.
    instance->get_transform()->SetParent(own, false);
    Log("Model assembler: built " + InstanceName() + " under " + get_gameObject()->get_name()->ToUTF8() + ": " + std::to_string(renderers) + " renderers" + parts);
    assembler_detail::SetLayerBelow(instance->get_transform(), layer);
    // Scale and turn are replaced, the local position is not: the prefab root's own offset carries
    // over.
    instance->get_transform()->set_localScale(localScale);
    instance->get_transform()->set_localRotation(localRotation);
    m_Instance = instance;
    return instance;
}

// Only the authored settings and Start are registered; m_Instance is made at run time and stays
// out.
void RegisterModelAssemblerClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<MaterialOverride>("Game", "MaterialOverride", OrvanEngine::kScriptClassSerializable)
        .Field("rendererName", &MaterialOverride::rendererName)
        .Field("materials", &MaterialOverride::materials);
    img.Class<BoneAttachment>("Game", "BoneAttachment", OrvanEngine::kScriptClassSerializable)
        .Field("boneName", &BoneAttachment::boneName)
        .Field("partPrefab", &BoneAttachment::partPrefab)
        .Field("localPosition", &BoneAttachment::localPosition)
        .Field("localRotation", &BoneAttachment::localRotation)
        .Field("localScale", &BoneAttachment::localScale);
    img.Class<AnimatorSettings>("Game", "AnimatorSettings", OrvanEngine::kScriptClassSerializable)
        .Field("applyRootMotion", &AnimatorSettings::applyRootMotion)
        .Field("controller", &AnimatorSettings::controller)
        .Field("cullingMode", &AnimatorSettings::cullingMode)
        .Field("updateMode", &AnimatorSettings::updateMode);
    img.Class<ModelAssembler>("Game", "ModelAssembler")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("prefab", &ModelAssembler::prefab)
        .Field("localScale", &ModelAssembler::localScale)
        .Field("localRotation", &ModelAssembler::localRotation)
        .Field("materialOverrides", &ModelAssembler::materialOverrides)
        .Field("attachments", &ModelAssembler::attachments)
        .Field("animatorSettings", &ModelAssembler::animatorSettings)
        .Field("layer", &ModelAssembler::layer)
        .Method("Start", &ModelAssembler::Start);
}
} // namespace Game

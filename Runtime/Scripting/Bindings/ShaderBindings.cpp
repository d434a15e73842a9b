// The internal calls of OrvanEngine.Shader and OrvanEngine.Material.
#include "Runtime/Scripting/Bindings/ShaderBindings.h"

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Graphics/ComputeBuffer.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/ComputeBuffer.h"
#include "ScriptApi/Matrix4x4.h"

using OrvanEngine::Array;
using OrvanEngine::Ref;
using OrvanEngine::RegisterInternalCall;
using OrvanEngine::ScriptObject;
using OrvanEngine::String;
using binding::NativeOf;

namespace
{
// Material_SetPass writes this only after a pass has been applied, so a call that returns false
// leaves the previous material and channels in place. Nothing else in the bindings changes it;
// readers get it through GetScriptPassState.
ScriptPassState s_PassState;

// A null engine object becomes a null script reference, so getters such as Material_get_shader can
// pass on whatever they find without a check of their own.
Ref<ScriptObject> WrapperOf(::Object* object) { return object ? GetScriptingObjectFor(object) : Ref<ScriptObject>(); }

ColorRGBAf C(const OrvanEngine::Color* c) { return ColorRGBAf(c->r, c->g, c->b, c->a); }

// Global properties live in the pass context from graphics start to shutdown.
ShaderPropertySheet* GlobalProperties()
{
    // The context is fetched anew on each call instead of being kept, because it does not exist
    // outside that span. Callers must accept null: both global setters then drop the value without
    // a message.
    PassRenderContext* context = GetGlobalPassContext();
    return context ? &context->properties : nullptr;
}

// ---- Shader
// The data builder's shader map lists no built-in shader: those are found in the
// built-in resource file by their declared names (loaded by the look-up).
::Shader* FindBuiltinShaderByName(const std::string& name)
{
    // With no persistent manager there is no file table to ask, so the search ends as if the name
    // were unknown.
    PersistentManager* pm = GetPersistentManagerPtr();
    if (!pm)
        return nullptr;
    // The two lists are parallel: classes[i] is the class of the object with ids[i]. Testing the
    // class first means that only shaders are resolved through PPtr, and other built-in objects
    // are passed over.
    std::vector<int64_t> ids;
    std::vector<int32_t> classes;
    pm->GetLocalIdentifiersAndClassIDsInFile(kBuiltinResourcesPath, ids, classes);
    for (size_t i = 0; i < ids.size(); ++i)
        if (classes[i] == ::Shader::kClassID)
        {
            ::Shader* s = PPtr<::Shader>::FromInstanceID(pm->GetInstanceIDFromPathAndLocalID(kBuiltinResourcesPath, ids[i]));
            // An entry that does not resolve is skipped and the search goes on. The comparison is
            // exact, including case, and the first match ends the loop, so shaders further on are
            // not resolved.
            if (s && name == s->GetName())
                return s;
        }
    return nullptr;
}

Ref<ScriptObject> Shader_Find(const String* name)
{
    // Converted once, since up to two look-ups use the same UTF-8 text.
    const std::string text = binding::UTF8(name);
    ::Shader* shader = nullptr;
    // The mapper, when there is one, is asked in place of the list of loaded shaders, not in
    // addition to it. A shader that is loaded but unknown to the mapper is therefore not found by
    // this step.
    if (ScriptMapper* mapper = GetScriptMapper())
        shader = mapper->FindShader(text);
    else
        shader = ::Shader::FindLoadedShader(text);
    // The built-in file comes last for two reasons: a shader found above wins over a built-in one
    // of the same name, and this search may resolve many shaders before it finds a match.
    if (!shader)
        shader = FindBuiltinShaderByName(text);
    return WrapperOf(shader);
}

bool Shader_get_isSupported(const ScriptObject* self) { return NativeOf<::Shader>(self).IsSupported(); }

int32_t Shader_get_disableBatching(const ScriptObject* self)
{
    // A shader without a runtime form has no batching flag to read and reports 0.
    const ::Shader& shader = NativeOf<::Shader>(self);
    return shader.GetRuntimeShader() ? shader.GetRuntimeShader()->disableBatching : 0;
}

// Script code can keep the returned ID and pass it as nameID to the other calls.
// Material_SetBuffer, which takes a name, makes its ID through the same GetOrCreate call, so both
// ways lead to the same property.
int32_t Shader_PropertyToID(const String* name) { return FastPropertyName::GetOrCreate(binding::UTF8(name).c_str()); }

void Shader_SetGlobalColor(int32_t nameID, const OrvanEngine::Color* color)
{
    // The sheet has no separate colour entry here: r, g, b and a are stored as x, y, z and w of a
    // vector, with no conversion of the values on the way.
    const ColorRGBAf c = C(color);
    if (ShaderPropertySheet* sheet = GlobalProperties())
        sheet->SetVector(nameID, Vector4f(c.r, c.g, c.b, c.a), 0);
}

void Shader_SetGlobalFloat(int32_t nameID, float value)
{
    // Mind the argument order: SetFloat takes the 0 between the ID and the value, while SetVector
    // above takes it last.
    if (ShaderPropertySheet* sheet = GlobalProperties())
        sheet->SetFloat(nameID, 0, value);
}

// ---- Material
::Material& M(const ScriptObject* self) { return NativeOf<::Material>(self); }

Ref<ScriptObject> Material_get_shader(const ScriptObject* self) { return WrapperOf(M(self).GetShader()); }

void Material_set_shader(const ScriptObject* self, const ScriptObject* shader)
{
    ::Material& m = M(self);
    ::Object* native = binding::NativeOrNull(shader);
    // A null reference or an object that is not a Shader reaches SetShader as null instead of
    // raising. The class test has to come before the static_cast, which checks nothing at run
    // time.
    m.SetShader(native && native->IsDerivedFrom(ClassID(Shader)) ? static_cast<::Shader*>(native) : nullptr);
}

void Material_SetColor(const ScriptObject* self, int32_t nameID, const OrvanEngine::Color* color) { M(self).SetColor(nameID, C(color)); }

void Material_GetColor(const ScriptObject* self, int32_t nameID, OrvanEngine::Color* out)
{
    // The engine and script colours are separate types, so the result is rebuilt component by
    // component in the caller's storage.
    const ColorRGBAf c = M(self).GetColor(nameID);
    *out = OrvanEngine::Color(c.r, c.g, c.b, c.a);
}

void Material_SetMatrix(const ScriptObject* self, int32_t nameID, const OrvanEngine::Matrix4x4* matrix)
{
    // The assert can only compare sizes. The element order has to match as well, because the bytes
    // are copied as they are, with no transposing.
    static_assert(sizeof(OrvanEngine::Matrix4x4) == sizeof(Matrix4x4f), "both are 16 floats, column by column");
    Matrix4x4f m;
    std::memcpy(&m, matrix, sizeof(m));
    M(self).SetMatrix(nameID, m);
}

void Material_SetFloat(const ScriptObject* self, int32_t nameID, float value) { M(self).SetFloat(nameID, value); }

void Material_SetTexture(const ScriptObject* self, int32_t nameID, const ScriptObject* texture)
{
    ::Material& m = M(self);
    // Null, a destroyed texture or another kind of object clears the property.
    ::Object* native = binding::NativeOrNull(texture);
    m.SetTexture(nameID, native && native->IsDerivedFrom(ClassID(Texture)) ? static_cast<::Texture*>(native) : nullptr);
}

Ref<ScriptObject> Material_GetTexture(const ScriptObject* self, int32_t nameID) { return WrapperOf(M(self).GetTexture(nameID)); }

// The buffer's device handle; 0 for null or a released buffer.
void Material_SetBuffer(const ScriptObject* self, const String* name, const OrvanEngine::ComputeBuffer* buffer)
{
    ::Material& m = M(self);
    // A compute buffer carries its native side in m_Ptr, so it is not resolved through
    // NativeOrNull as shaders and textures are. Both the script object and the pointer inside it
    // may be null.
    const ::ComputeBuffer* native = buffer ? static_cast<const ::ComputeBuffer*>(buffer->m_Ptr) : nullptr;
    // This call receives a property name where the other setters receive an ID, so the name is
    // turned into an ID first. The material is given the device handle, not the buffer object.
    m.SetComputeBuffer(FastPropertyName::GetOrCreate(binding::UTF8(name).c_str()), native ? native->GetDeviceID() : 0);
}

bool Material_HasProperty(const ScriptObject* self, int32_t nameID) { return M(self).HasProperty(nameID); }

// Material_SetPass tests its index against this same count first, yet an index below it can still
// be refused there by the later checks.
int32_t Material_get_passCount(const ScriptObject* self) { return M(self).GetPassCount(); }

// Applies one pass for the immediate draws that follow. The checks run from the pass index through
// the sub-shader and quality level to the device context, and false means that no pass was
// recorded. Only an index out of range is also logged here; the other refusals are silent.
bool Material_SetPass(const ScriptObject* self, int32_t pass)
{
    ::Material& m = M(self);
    const int count = m.GetPassCount();
    // With a count of 2, passes 0 and 1 go on, while -1 and 2 are logged and refused.
    if (pass < 0 || pass >= count)
    {
        // The instance ID ties the log entry to the material, so the message can be traced to the
        // object as well as to its name.
        ErrorStringObject(FormatString("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass, m.GetName(), count).c_str(),
                          m.GetInstanceID());
        return false;
    }
    ::Shader* shader = m.GetShader();
    ShaderLab::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    // The count is the active sub-shader's but the pass is taken from the first: it may have fewer.
    if (!runtime || runtime->GetSubShaderCount() == 0 || pass >= runtime->GetSubShader(0).GetPassCount())
        return false;
    // A pass written for soft vegetation is left out while the quality level has it off.
    const ShaderLab::Pass* p = runtime->GetSubShader(0).GetPass(pass);
    // The flag is bit 0. A flagged pass needs quality settings, at least one level and soft
    // vegetation switched on in the current level; if one is missing, the pass is refused. The
    // level count is tested before GetCurrent so that no current level is asked for when there are
    // none.
    if (p->passFlags & 1)
    {
        const QualitySettings* quality = GetQualitySettingsIfExists();
        if (!quality || quality->GetLevelCount() == 0 || !quality->GetCurrent().softVegetation)
            return false;
    }
    PassRenderContext* context = GetGlobalPassContext();
    if (!context)
        return false;
    // The call applies the pass to the global context and returns its channel assignments; null
    // means that it was not applied. It must run before the state below is stored.
    const ChannelAssignments* channels = m.SetPass(pass, *context);
    if (!channels)
        return false;
    // The ID and the channels belong together and are updated as a pair. The channels are copied
    // by value, so later readers do not depend on how long the returned pointer stays valid.
    s_PassState.materialInstanceID = m.GetInstanceID();
    s_PassState.channels = *channels;
    return true;
}

void Material_Internal_CreateWithShader(ScriptObject* self, const ScriptObject* shader)
{
    ::Shader& s = NativeOf<::Shader>(shader);
    ::Material* m = ::Material::CreateMaterial(&s, 0);
    // Until this line self has no native material, which is why the function does not use M(self)
    // as the others do.
    AttachScriptingWrapper(self, m);
}

void Material_Internal_CreateWithMaterial(ScriptObject* self, const ScriptObject* source)
{
    ::Material& s = NativeOf<::Material>(source);
    ::Material* m = ::Material::CreateMaterialCopy(s, 0);
    // The source is only read to make the copy; self is tied to the new material and not to the
    // source.
    AttachScriptingWrapper(self, m);
}

void Material_CopyPropertiesFromMaterial(const ScriptObject* self, const ScriptObject* source)
{
    ::Material& m = M(self);
    ::Object* native = binding::NativeOrNull(source);
    // Null and an object of another class share one message and leave the target as it was. The
    // message is logged against the target, since there may be no source to name.
    if (!native || !native->IsDerivedFrom(ClassID(Material)))
    {
        ErrorStringObject("Trying to copy properties from null material.", m.GetInstanceID());
        return;
    }
    ::Material::CopyPropertiesFromMaterial(m, *static_cast<::Material*>(native));
}

void Material_EnableKeyword(const ScriptObject* self, const String* keyword) { M(self).EnableKeyword(binding::UTF8(keyword)); }
void Material_DisableKeyword(const ScriptObject* self, const String* keyword) { M(self).DisableKeyword(binding::UTF8(keyword)); }

Ref<Array<Ref<String>>> Material_get_shaderKeywords(const ScriptObject* self)
{
    // The array is built from a copy of the list, with a new script string for each keyword. A
    // material without keywords gives an empty array, not null.
    const std::vector<std::string> names = M(self).GetShaderKeywords();
    Ref<Array<Ref<String>>> out = OrvanEngine::New<Array<Ref<String>>>(int32_t(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        (*out)[int32_t(i)] = String::New(names[i]);
    return out;
}

void Material_set_shaderKeywords(const ScriptObject* self, const Array<Ref<String>>* keywords)
{
    ::Material& m = M(self);
    // A null array is passed on as an empty list, the same as an array of length 0. Otherwise the
    // order and any duplicates are kept as the script gave them.
    std::vector<std::string> names;
    if (keywords)
        for (const Ref<String>& k : *keywords)
            names.push_back(OrvanEngine::ToUTF8(k));
    m.SetShaderKeywords(names);
}

// ---- SortingLayer
int32_t SortingLayer_GetLayerValueFromID(int32_t id)
{
    // Script code holds the ID as a signed number and the tag manager takes it unsigned, so the
    // cast keeps the bits: -1 is looked up as 4294967295. Without a tag manager the value is 0.
    TagManager* tags = static_cast<TagManager*>(GetManagerIfExists(kTagManager));
    return tags ? tags->SortingLayerValue(static_cast<uint32_t>(id)) : 0;
}

// ---- ShaderVariantCollection
bool Variants_get_isWarmedUp(const ScriptObject* self) { return NativeOf<::ShaderVariantCollection>(self).IsWarmedUp(); }
void Variants_WarmUp(const ScriptObject* self) { NativeOf<::ShaderVariantCollection>(self).WarmUp(); }
} // namespace

// Kept apart from the material and shader registration, so it has to be called on its own for the
// sorting layer call to work.
void RegisterSortingLayerBindings()
{
    RegisterInternalCall("OrvanEngine.SortingLayer::GetLayerValueFromID", &SortingLayer_GetLayerValueFromID);
}

// The reference is to the live state, so a caller that keeps it sees the values change at the next
// successful Material_SetPass. Copy the state to hold on to one pass.
const ScriptPassState& GetScriptPassState() { return s_PassState; }

// The names with INTERNAL_CALL_ go with the functions that take a colour or matrix through a
// pointer. Each signature must agree with what the script side passes for that name, so change the
// two together.
void RegisterMaterialBindings()
{
    RegisterInternalCall("OrvanEngine.Material::get_shader", &Material_get_shader);
    RegisterInternalCall("OrvanEngine.Material::set_shader", &Material_set_shader);
    RegisterInternalCall("OrvanEngine.Material::INTERNAL_CALL_SetColor", &Material_SetColor);
    RegisterInternalCall("OrvanEngine.Material::INTERNAL_CALL_GetColor", &Material_GetColor);
    RegisterInternalCall("OrvanEngine.Material::INTERNAL_CALL_SetMatrix", &Material_SetMatrix);
    RegisterInternalCall("OrvanEngine.Material::SetFloat", &Material_SetFloat);
    RegisterInternalCall("OrvanEngine.Material::SetTexture", &Material_SetTexture);
    RegisterInternalCall("OrvanEngine.Material::GetTexture", &Material_GetTexture);
    RegisterInternalCall("OrvanEngine.Material::SetBuffer", &Material_SetBuffer);
    RegisterInternalCall("OrvanEngine.Material::HasProperty", &Material_HasProperty);
    RegisterInternalCall("OrvanEngine.Material::get_passCount", &Material_get_passCount);
    RegisterInternalCall("OrvanEngine.Material::SetPass", &Material_SetPass);
    RegisterInternalCall("OrvanEngine.Material::Internal_CreateWithShader", &Material_Internal_CreateWithShader);
    RegisterInternalCall("OrvanEngine.Material::Internal_CreateWithMaterial", &Material_Internal_CreateWithMaterial);
    RegisterInternalCall("OrvanEngine.Material::CopyPropertiesFromMaterial", &Material_CopyPropertiesFromMaterial);
    RegisterInternalCall("OrvanEngine.Material::EnableKeyword", &Material_EnableKeyword);
    RegisterInternalCall("OrvanEngine.Material::DisableKeyword", &Material_DisableKeyword);
    RegisterInternalCall("OrvanEngine.Material::get_shaderKeywords", &Material_get_shaderKeywords);
    RegisterInternalCall("OrvanEngine.Material::set_shaderKeywords", &Material_set_shaderKeywords);
}

// The shader variant collection calls are registered here too; they have no registration function
// of their own.
void RegisterShaderBindings()
{
    RegisterInternalCall("OrvanEngine.Shader::Find", &Shader_Find);
    RegisterInternalCall("OrvanEngine.Shader::get_isSupported", &Shader_get_isSupported);
    RegisterInternalCall("OrvanEngine.Shader::get_disableBatching", &Shader_get_disableBatching);
    RegisterInternalCall("OrvanEngine.Shader::INTERNAL_CALL_SetGlobalColor", &Shader_SetGlobalColor);
    RegisterInternalCall("OrvanEngine.Shader::SetGlobalFloat", &Shader_SetGlobalFloat);
    RegisterInternalCall("OrvanEngine.Shader::PropertyToID", &Shader_PropertyToID);
    RegisterInternalCall("OrvanEngine.ShaderVariantCollection::get_isWarmedUp", &Variants_get_isWarmedUp);
    RegisterInternalCall("OrvanEngine.ShaderVariantCollection::WarmUp", &Variants_WarmUp);
}

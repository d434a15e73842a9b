/*
 * Shader, material, sorting layer and variant collection methods are forwarded to the engine, with
 * no property values cached on this side. Each method holds a function-local static call object,
 * built on first use from a signature text that names the engine function. Arguments are reduced
 * to what crosses that boundary: references become raw pointers, text becomes a script string, and
 * colours and matrices go by address. Objects coming back are turned into typed references by
 * WrapperAs. The overloads taking a property name resolve it through Shader::PropertyToID first
 * and then use the ID versions here.
 */
#include "ScriptApi/Shader.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "ScriptApi/ComputeBuffer.h"

namespace OrvanEngine
{
using detail::WrapperAs;

Ref<Shader> Shader::Find(std::string_view name)
{
    static InternalCall<Ref<ScriptObject>(const String*)> ic{"OrvanEngine.Shader::Find(System.String)"};
    // The temporary string lives to the end of the full expression, so the raw pointer stays valid
    // throughout the engine call.
    return WrapperAs<Shader>(ic(String::New(name).Get()));
}

bool Shader::get_isSupported() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.Shader::get_isSupported()"};
    return ic(this);
}

int32_t Shader::get_disableBatching() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Shader::get_disableBatching()"};
    return ic(this);
}

// Every name-based setter built on this makes a new script string and an extra engine call, so
// code that sets a property often does better to keep the ID.
int32_t Shader::PropertyToID(std::string_view name)
{
    static InternalCall<int32_t(const String*)> ic{"OrvanEngine.Shader::PropertyToID(System.String)"};
    return ic(String::New(name).Get());
}

void Shader::SetGlobalColor(int32_t nameID, const Color& color)
{
    // The trailing & in the signature marks a by-reference parameter, matched by a pointer in the
    // template arguments. Signature and template describe the same call and have to be changed
    // together.
    static InternalCall<void(int32_t, const Color*)> ic{"OrvanEngine.Shader::INTERNAL_CALL_SetGlobalColor(System.Int32,OrvanEngine.Color&)"};
    ic(nameID, &color);
}

void Shader::SetGlobalFloat(int32_t nameID, float value)
{
    static InternalCall<void(int32_t, float)> ic{"OrvanEngine.Shader::SetGlobalFloat(System.Int32,System.Single)"};
    ic(nameID, value);
}

// Unlike the default constructor, this one asks the engine for a native material. The shader
// reference is not tested here; its raw pointer goes straight to the call.
Material::Material(const Ref<Shader>& shader)
{
    // The script class is set before the engine receives this object, so the call below sees it
    // already typed as Material.
    SetScriptClassInternal(ScriptClassOf<Material>());
    static InternalCall<void(ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.Material::Internal_CreateWithShader(OrvanEngine.Material,OrvanEngine.Shader)"};
    ic(this, shader.Get());
}

// Same order as the shader constructor: class first, then the engine call, which receives the new
// object and the material to copy.
Material::Material(const Ref<Material>& source)
{
    SetScriptClassInternal(ScriptClassOf<Material>());
    static InternalCall<void(ScriptObject*, const ScriptObject*)> ic{
        "OrvanEngine.Material::Internal_CreateWithMaterial(OrvanEngine.Material,OrvanEngine.Material)"};
    ic(this, source.Get());
}

Ref<Shader> Material::get_shader() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Material::get_shader()"};
    return WrapperAs<Shader>(ic(this));
}

void Material::set_shader(const Ref<Shader>& shader)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.Material::set_shader(OrvanEngine.Shader)"};
    ic(this, shader.Get());
}

// Also the end point for vectors and the _Color shortcut: set_color resolves the name to an ID and
// arrives here, and SetVector comes with x, y, z, w as the four colour floats.
void Material::SetColor(int32_t nameID, const Color& color)
{
    // As a static-style entry point, this signature lists the material as its first parameter,
    // whereas instance signatures such as SetFloat leave it out. The template arguments start with
    // the object in both styles.
    static InternalCall<void(const ScriptObject*, int32_t, const Color*)> ic{
        "OrvanEngine.Material::INTERNAL_CALL_SetColor(OrvanEngine.Material,System.Int32,OrvanEngine.Color&)"};
    ic(this, nameID, &color);
}

Color Material::GetColor(int32_t nameID) const
{
    static InternalCall<void(const ScriptObject*, int32_t, Color*)> ic{
        "OrvanEngine.Material::INTERNAL_CALL_GetColor(OrvanEngine.Material,System.Int32,OrvanEngine.Color&)"};
    // Zero-initialised, then filled by the engine through the pointer; the call itself returns
    // nothing.
    Color out{};
    ic(this, nameID, &out);
    return out;
}

// Integers take this path too: SetInt converts its value to float, so 3 arrives as 3.0, and
// magnitudes above 16777216 may be rounded.
void Material::SetFloat(int32_t nameID, float value)
{
    static InternalCall<void(const ScriptObject*, int32_t, float)> ic{"OrvanEngine.Material::SetFloat(System.Int32,System.Single)"};
    ic(this, nameID, value);
}

void Material::SetTexture(int32_t nameID, const Ref<Texture>& texture)
{
    static InternalCall<void(const ScriptObject*, int32_t, const ScriptObject*)> ic{"OrvanEngine.Material::SetTexture(System.Int32,OrvanEngine.Texture)"};
    ic(this, nameID, texture.Get());
}

// Takes the name itself across the boundary instead of an ID, unlike the other property setters of
// this class.
void Material::SetBuffer(std::string_view name, const Ref<ComputeBuffer>& buffer)
{
    // The buffer is passed as its own type rather than as a ScriptObject, which is why its header
    // is included here.
    static InternalCall<void(const ScriptObject*, const String*, const ComputeBuffer*)> ic{
        "OrvanEngine.Material::SetBuffer(System.String,OrvanEngine.ComputeBuffer)"};
    const Ref<String> text = String::New(name);
    ic(this, text.Get(), buffer.Get());
}

Ref<Texture> Material::GetTexture(int32_t nameID) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, int32_t)> ic{"OrvanEngine.Material::GetTexture(System.Int32)"};
    return detail::WrapperAs<Texture>(ic(this, nameID));
}

int32_t SortingLayer::GetLayerValueFromID(int32_t id)
{
    static InternalCall<int32_t(int32_t)> ic{"OrvanEngine.SortingLayer::GetLayerValueFromID(System.Int32)"};
    return ic(id);
}

void Material::SetMatrix(int32_t nameID, const Matrix4x4& matrix)
{
    static InternalCall<void(const ScriptObject*, int32_t, const Matrix4x4*)> ic{
        "OrvanEngine.Material::INTERNAL_CALL_SetMatrix(OrvanEngine.Material,System.Int32,OrvanEngine.Matrix4x4&)"};
    // The address of the caller's matrix is handed over directly, without a temporary copy on this
    // side.
    ic(this, nameID, &matrix);
}

bool Material::HasProperty(int32_t nameID) const
{
    static InternalCall<bool(const ScriptObject*, int32_t)> ic{"OrvanEngine.Material::HasProperty(System.Int32)"};
    return ic(this, nameID);
}

int32_t Material::get_passCount() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Material::get_passCount()"};
    return ic(this);
}

// Check the result before drawing: the immediate draws that follow depend on the pass having been
// applied.
bool Material::SetPass(int32_t pass)
{
    static InternalCall<bool(const ScriptObject*, int32_t)> ic{"OrvanEngine.Material::SetPass(System.Int32)"};
    return ic(this, pass);
}

void Material::CopyPropertiesFromMaterial(const Ref<Material>& source)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.Material::CopyPropertiesFromMaterial(OrvanEngine.Material)"};
    ic(this, source.Get());
}

void Material::EnableKeyword(std::string_view keyword)
{
    static InternalCall<void(const ScriptObject*, const String*)> ic{"OrvanEngine.Material::EnableKeyword(System.String)"};
    // As in Find, the temporary script string outlives the call because both belong to one full
    // expression.
    ic(this, String::New(keyword).Get());
}

void Material::DisableKeyword(std::string_view keyword)
{
    static InternalCall<void(const ScriptObject*, const String*)> ic{"OrvanEngine.Material::DisableKeyword(System.String)"};
    ic(this, String::New(keyword).Get());
}

// The array comes back exactly as the engine call delivers it, without a wrapper conversion, since
// its type is already the declared one.
Ref<Array<Ref<String>>> Material::get_shaderKeywords() const
{
    static InternalCall<Ref<Array<Ref<String>>>(const ScriptObject*)> ic{"OrvanEngine.Material::get_shaderKeywords()"};
    return ic(this);
}

void Material::set_shaderKeywords(const Ref<Array<Ref<String>>>& keywords)
{
    static InternalCall<void(const ScriptObject*, const Array<Ref<String>>*)> ic{"OrvanEngine.Material::set_shaderKeywords(System.String[])"};
    ic(this, keywords.Get());
}

bool ShaderVariantCollection::get_isWarmedUp() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.ShaderVariantCollection::get_isWarmedUp()"};
    return ic(this);
}

void ShaderVariantCollection::WarmUp()
{
    static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.ShaderVariantCollection::WarmUp()"};
    ic(this);
}
} // namespace OrvanEngine

#pragma once
// OrvanEngine.Shader and OrvanEngine.Material: shaders found by name, global shader
// properties, and materials made from a shader or copied from another material.
// Properties are addressed by name or by the ID Shader::PropertyToID hands out.
#include <cstdint>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
// Named by the material's buffer setter only: its header stays with the few files that make buffers.
class ComputeBuffer;

class Shader final : public Object
{
public:
    // The shader of that name (or of the legacy name it replaced); null when none.
    static Ref<Shader> Find(std::string_view name);
    // False when the shader fell back to the engine's error shader.
    bool get_isSupported() const;
    int32_t get_disableBatching() const;

    static int32_t PropertyToID(std::string_view name);
    static void SetGlobalColor(int32_t nameID, const Color& color);
    static void SetGlobalColor(std::string_view name, const Color& color) { SetGlobalColor(PropertyToID(name), color); }
    static void SetGlobalFloat(int32_t nameID, float value);
    static void SetGlobalFloat(std::string_view name, float value) { SetGlobalFloat(PropertyToID(name), value); }
    // A vector is a colour of the same four floats.
    static void SetGlobalVector(std::string_view name, const Vector4& vector) { SetGlobalColor(name, Color(vector.x, vector.y, vector.z, vector.w)); }
};

class Material : public Object
{
public:
    // The engine's wrappers of its own materials: no new native material.
    Material() = default;
    // A new material for the shader, named after it (a null or destroyed shader raises NullReferenceException).
    explicit Material(const Ref<Shader>& shader);
    // A copy of the source's shader, keywords and property values (null or destroyed: NullReferenceException).
    explicit Material(const Ref<Material>& source);

    Ref<Shader> get_shader() const;
    void set_shader(const Ref<Shader>& shader);

    void SetColor(int32_t nameID, const Color& color);
    void SetColor(std::string_view name, const Color& color) { SetColor(Shader::PropertyToID(name), color); }
    Color GetColor(int32_t nameID) const;
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
    Color get_color() const { return GetColor("_Color"); }
    void set_color(const Color& color) { SetColor("_Color", color); }
    void SetFloat(int32_t nameID, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    void SetInt(std::string_view name, int32_t value) { SetFloat(Shader::PropertyToID(name), static_cast<float>(value)); }
    // Stored as the colour of the same four floats.
    void SetVector(std::string_view name, const Vector4& vector) { SetColor(name, Color(vector.x, vector.y, vector.z, vector.w)); }
    void SetMatrix(int32_t nameID, const Matrix4x4& matrix);
    void SetMatrix(std::string_view name, const Matrix4x4& matrix) { SetMatrix(Shader::PropertyToID(name), matrix); }
    bool HasProperty(int32_t nameID) const;
    bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
    // Null clears the property; reading a property without a texture gives null.
    void SetTexture(int32_t nameID, const Ref<Texture>& texture);
    void SetTexture(std::string_view name, const Ref<Texture>& texture) { SetTexture(Shader::PropertyToID(name), texture); }
    Ref<Texture> GetTexture(int32_t nameID) const;
    Ref<Texture> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
    // Binds the compute buffer to the named property; null or a released buffer binds none.
    void SetBuffer(std::string_view name, const Ref<ComputeBuffer>& buffer);
    Ref<Texture> get_mainTexture() const { return GetTexture("_MainTex"); }
    void set_mainTexture(const Ref<Texture>& texture) { SetTexture("_MainTex", texture); }

    int32_t get_passCount() const;
    // Applies the pass to the graphics device for the immediate draws that follow;
    // a pass outside the shader's logs an error and returns false.
    bool SetPass(int32_t pass);
    // A null or destroyed source logs an error and changes nothing.
    void CopyPropertiesFromMaterial(const Ref<Material>& source);

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    Ref<Array<Ref<String>>> get_shaderKeywords() const;
    // A null array clears the keywords.
    void set_shaderKeywords(const Ref<Array<Ref<String>>>& keywords);
};

// A sorting layer by its unique identifier.
struct SortingLayer
{
    int32_t m_Id = 0;

    int32_t get_id() const { return m_Id; }
    // The layer's place relative to the default layer; 0 for identifier 0 or an unknown one.
    static int32_t GetLayerValueFromID(int32_t id);
};

// Shader variants to prepare ahead of their first draw.
class ShaderVariantCollection final : public Object
{
public:
    bool get_isWarmedUp() const;
    // Draws every variant once, the first time only.
    void WarmUp();
};
} // namespace OrvanEngine

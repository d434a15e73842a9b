#pragma once
// Descriptive markers attached to script classes and members; they do nothing at run time.
// The engine looks the two image-effect markers up by name to order image effects.
#include <string>
#include <utility>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace OrvanEngine
{
class ImageEffectOpaque : public ScriptObject
{
};

class ImageEffectTransformsToLDR : public ScriptObject
{
};

// Marks a script assembly as editor code; the engine's class table holds it by name.
class AssemblyIsEditorAssembly : public ScriptObject
{
};

// The menu entry that makes a configuration asset, e.g. "Config/AiConfig".
class AssetMenuEntryAttribute : public ScriptObject
{
public:
    AssetMenuEntryAttribute() = default;
    const std::string& get_menuName() const { return m_MenuName; }
    void set_menuName(std::string v) { m_MenuName = std::move(v); }
    const std::string& get_fileName() const { return m_FileName; }
    void set_fileName(std::string v) { m_FileName = std::move(v); }

private:
    std::string m_MenuName;
    std::string m_FileName;
};

// Base of the inspector's attributes on script fields (the list and three-class attributes of the game).
class PropertyAttribute : public ScriptObject
{
};

// A hint the editor shows for a field.
class FieldHintAttribute : public ScriptObject
{
public:
    explicit FieldHintAttribute(std::string hint) : m_Hint(std::move(hint)) {}
    const std::string& get_hint() const { return m_Hint; }

private:
    std::string m_Hint;
};

// The default value of an optional parameter.
class DefaultValueAttribute : public ScriptObject
{
public:
    explicit DefaultValueAttribute(Ref<ScriptObject> value) : m_Value(std::move(value)) {}
    const Ref<ScriptObject>& get_Value() const { return m_Value; }

    // Another such attribute with an equal value (both null counts as equal).
    bool Equals(const ScriptObject* other) const;
    int32_t GetHashCode() const;

private:
    Ref<ScriptObject> m_Value;
};
}

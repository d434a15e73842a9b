#pragma once
// What an immediate-mode control shows: a text, an image and a tooltip.
#include <string_view>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Texture.h"

namespace OrvanEngine
{
class GUIContent : public ScriptObject
{
public:
    GUIContent() : m_Text(String::New("")), m_Tooltip(String::New("")) {}
    explicit GUIContent(Ref<String> text) : m_Text(std::move(text)), m_Tooltip(String::New("")) {}
    explicit GUIContent(std::string_view text) : GUIContent(String::New(text)) {}
    GUIContent(const GUIContent& other) : ScriptObject(other), m_Text(other.m_Text), m_Image(other.m_Image), m_Tooltip(other.m_Tooltip) {}

    Ref<String> get_text() const { return m_Text; }
    void set_text(Ref<String> value) { m_Text = std::move(value); }
    Ref<Texture> get_image() const { return m_Image; }
    void set_image(Ref<Texture> value) { m_Image = std::move(value); }
    Ref<String> get_tooltip() const { return m_Tooltip; }
    void set_tooltip(Ref<String> value) { m_Tooltip = std::move(value); }

    // Empty text and tooltip, no image; shared.
    static Ref<GUIContent> none();

    Ref<String> m_Text;
    Ref<Texture> m_Image;
    Ref<String> m_Tooltip;
};

class GUIUtility final : public ScriptObject
{
public:
    // The process-wide copy-and-paste text (not the platform's clipboard); starts empty.
    static Ref<String> get_systemCopyBuffer();
    static void set_systemCopyBuffer(const Ref<String>& value);

    // Called by the engine around each component's OnGUI (GUI.cpp).
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    static void EndGUI(int32_t layoutType);
    static bool EndGUIFromException(Ref<ExceptionObject> exception);
    // How many OnGUI calls are running (0 outside a GUI pass).
    static int32_t Internal_GetGUIDepth();
};
} // namespace OrvanEngine

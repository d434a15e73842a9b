#pragma once
// What an immediate-mode control shows: a text, an image and a tooltip.
#include <string_view>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Rect.h"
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

    // Control IDs (focus type 0 native, 1 keyboard, 2 passive): the same call
    // order gives the same IDs in every pass.
    static int32_t GetControlID(int32_t hint, int32_t focusType);
    static int32_t GetControlID(int32_t hint, int32_t focusType, const Rect& position);
    static int32_t get_hotControl();
    static void set_hotControl(int32_t value);
    static int32_t get_keyboardControl();
    static void set_keyboardControl(int32_t value);
    static bool get_mouseUsed();
    static void set_mouseUsed(bool value);
    static void set_textFieldInput(bool value);
    static float get_pixelsPerPoint();
    // The argument error outside a GUI pass.
    static void CheckInsideGUI();
    // The per-control object of exactly this class, made on first request (another class is replaced).
    static Ref<ScriptObject> GetStateObject(const ScriptClass* klass, int32_t controlID, Ref<ScriptObject> (*make)());
    template <class T>
    static Ref<T> GetStateObject(int32_t controlID)
    {
        return GetStateObject(ScriptClassOf<T>(), controlID, []() -> Ref<ScriptObject> { return New<T>(); }).template As<T>();
    }
    static int32_t s_SkinMode;
};
} // namespace OrvanEngine

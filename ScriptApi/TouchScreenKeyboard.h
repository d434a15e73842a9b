#pragma once
// The on-screen keyboard: one shared keyboard of the platform, opened with its
// type, text and placeholder; this object says that it opened it. Text, active,
// done and cancelled read the keyboard while this object holds its native side.
#include <cstdint>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};

class TouchScreenKeyboard : public ScriptObject
{
public:
    // What the engine's constructor helper reads: five 32-bit values in this order.
    struct InternalConstructorHelperArguments
    {
        uint32_t keyboardType;
        uint32_t autocorrection;
        uint32_t multiline;
        uint32_t secure;
        uint32_t alert;
    };

    TouchScreenKeyboard(std::string_view text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
                        bool alert, std::string_view textPlaceholder);
    ~TouchScreenKeyboard() override;
    TouchScreenKeyboard(const TouchScreenKeyboard&) = delete;
    TouchScreenKeyboard& operator=(const TouchScreenKeyboard&) = delete;

    static Ref<TouchScreenKeyboard> Open(std::string_view text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                         bool secure, bool alert, std::string_view textPlaceholder);
    static Ref<TouchScreenKeyboard> Open(std::string_view text, TouchScreenKeyboardType keyboardType = TouchScreenKeyboardType::Default,
                                         bool autocorrection = true, bool multiline = false, bool secure = false);
    static bool get_isSupported();
    static void set_hideInput(bool hidden);

    Ref<String> get_text() const;
    void set_text(std::string_view text);
    bool get_active() const;
    void set_active(bool active);
    bool get_done() const;
    bool get_wasCanceled() const;

    // The native keyboard (set by the engine's constructor helper).
    void* m_Ptr = nullptr;
};

void RegisterTouchScreenKeyboardClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine

#pragma once
// The engine side of the on-screen keyboard, behind the script-side
// TouchScreenKeyboard: opening one stores its settings, opens the shell's
// keyboard and asks the next repaint to show it. The shell's keyboard is
// reached through KeyboardShellFunctions (empty: no keyboard on this player).
#include <string>

struct KeyboardShellFunctions
{
    void (*open)(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text, const char* placeholder) = nullptr;
    void (*resetState)() = nullptr;
    void (*show)() = nullptr;
    void (*hide)() = nullptr;
    void (*setText)(const char* utf8) = nullptr;
    std::string (*getText)() = nullptr;
    bool (*isActive)() = nullptr;
    bool (*isDone)() = nullptr;
    bool (*wasCanceled)() = nullptr;
    void (*setInputHidden)(bool hidden) = nullptr;
};
KeyboardShellFunctions& GetKeyboardShellFunctions();

class TouchScreenKeyboard
{
public:
    enum Type
    {
        kDefault = 0, kASCIICapable = 1, kNumbersAndPunctuation = 2, kURL = 3,
        kNumberPad = 4, kPhonePad = 5, kNamePhonePad = 6, kEmailAddress = 7,
    };

    TouchScreenKeyboard(const char* text, int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* placeholder);

    std::string GetText() const;
    void SetText(const std::string& utf8);
    static void SetInputHidden(bool hidden);
    bool IsActive() const;
    void SetActive(bool active);
    bool IsDone() const;
    bool WasCanceled() const;

    int GetType() const { return m_Type; }
    const std::string& GetPlaceholder() const { return m_Placeholder; }
    bool GetAutocorrection() const { return m_Autocorrection; }
    bool GetMultiline() const { return m_Multiline; }
    bool GetSecure() const { return m_Secure; }
    bool GetAlert() const { return m_Alert; }

    // Hides whatever keyboard is open (a scene load finished).
    static void Hide();

private:
    int m_Type;
    std::string m_Placeholder;
    bool m_Autocorrection, m_Multiline, m_Secure, m_Alert;
};

// The repaint's step: shows the keyboard an open asked for.
void ShowPendingKeyboard();
bool IsKeyboardShowPending();

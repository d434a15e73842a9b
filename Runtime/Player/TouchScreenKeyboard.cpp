/*
 * Forwards keyboard requests to a shared table of shell functions, where an empty entry turns a
 * request into nothing and a query into false or an empty string. Constructing a keyboard opens it
 * at once but leaves showing it to the next ShowPendingKeyboard call. Text and done state live
 * behind that table, so all keyboard objects read the same keyboard.
 */
#include "Runtime/Player/TouchScreenKeyboard.h"

namespace
{
    KeyboardShellFunctions s_KeyboardShell;
    bool s_ShowPending = false;
}

KeyboardShellFunctions& GetKeyboardShellFunctions() { return s_KeyboardShell; }

TouchScreenKeyboard::TouchScreenKeyboard(const char* text, int type, bool autocorrection, bool multiline, bool secure, bool alert,
                                         const char* placeholder)
    : m_Type(type), m_Placeholder(placeholder ? placeholder : ""), m_Autocorrection(autocorrection), m_Multiline(multiline),
      m_Secure(secure), m_Alert(alert)
{
    // text is forwarded as it came, null included, while a null placeholder arrives as an empty
    // string.
    if (s_KeyboardShell.open)
        s_KeyboardShell.open(type, autocorrection, multiline, secure, alert, text, m_Placeholder.c_str());
    if (s_KeyboardShell.resetState)
        s_KeyboardShell.resetState();
    s_ShowPending = true;
}

std::string TouchScreenKeyboard::GetText() const { return s_KeyboardShell.getText ? s_KeyboardShell.getText() : std::string(); }

void TouchScreenKeyboard::SetText(const std::string& utf8)
{
    if (s_KeyboardShell.setText)
        s_KeyboardShell.setText(utf8.c_str());
}

void TouchScreenKeyboard::SetInputHidden(bool hidden)
{
    if (s_KeyboardShell.setInputHidden)
        s_KeyboardShell.setInputHidden(hidden);
}

bool TouchScreenKeyboard::IsActive() const { return s_KeyboardShell.isActive && s_KeyboardShell.isActive(); }

void TouchScreenKeyboard::SetActive(bool active)
{
    void (*call)() = active ? s_KeyboardShell.show : s_KeyboardShell.hide;
    if (call)
        call();
}

bool TouchScreenKeyboard::IsDone() const { return s_KeyboardShell.isDone && s_KeyboardShell.isDone(); }
bool TouchScreenKeyboard::WasCanceled() const { return s_KeyboardShell.wasCanceled && s_KeyboardShell.wasCanceled(); }

void TouchScreenKeyboard::Hide()
{
    if (s_KeyboardShell.hide)
        s_KeyboardShell.hide();
}

void ShowPendingKeyboard()
{
    if (!s_ShowPending)
        return;
    // Cleared before the call, so several opens before one repaint lead to a single show.
    s_ShowPending = false;
    if (s_KeyboardShell.show)
        s_KeyboardShell.show();
}

bool IsKeyboardShowPending() { return s_ShowPending; }

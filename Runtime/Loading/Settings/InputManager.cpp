/*
 * Turns key, mouse and joystick state into the values of named axes, and translates between key
 * codes and their fixed names. Writers set key bits, joystick values and mouse deltas;
 * ProcessInput then merges the joysticks and lets each axis compute its value from that state,
 * while queries such as GetAxis and GetButton search the axis list by name. ResetInputAfterFrame
 * drops what belongs to a single frame, so it has to come after that frame's readers. Axes hold
 * keys by code in memory but by name in stored data, which makes the key-name table part of the
 * data format.
 */
#include "Runtime/Loading/Settings/InputManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "Runtime/Core/Utilities/Hash.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// The fixed name of every code, built once (any thread may ask first).
struct KeyNameTable
{
    // The longest name, "joystick 11 button 19", takes 21 characters plus the terminator. Entries
    // the constructor does not fill stay empty, which is how a code without a name is recognised.
    char names[kKeyCodeCount][24] = {};

    KeyNameTable()
    {
        auto set = [this](int code, const char* text) { std::snprintf(names[code], sizeof(names[code]), "%s", text); };
        set(8, "backspace");
        set(9, "tab");
        set(12, "clear");
        set(13, "return");
        set(19, "pause");
        set(27, "escape");
        set(32, "space");
        set(127, "delete");
        // Punctuation, digits and lower-case letters carry their own character;
        // 37 and the upper-case letters have no name.
        for (int c = 33; c <= 64; ++c)
            if (c != 37)
                names[c][0] = static_cast<char>(c);
        for (int c = 91; c <= 122; ++c)
            names[c][0] = static_cast<char>(c);
        for (int n = 0; n < 96; ++n)
            std::snprintf(names[160 + n], sizeof(names[0]), "world %d", n);
        for (int n = 0; n < 10; ++n)
            std::snprintf(names[256 + n], sizeof(names[0]), "[%d]", n);
        static const char* const kFrom266[] = {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals", "up", "down", "right",
                                               "left", "insert", "home", "end", "page up", "page down"};
        // The names fill 266..281, so "up" at index 7 lands on 273, kKeyUpArrow. Inserting or
        // removing an entry would shift the codes after it.
        for (int i = 0; i < 16; ++i)
            set(266 + i, kFrom266[i]);
        for (int n = 1; n <= 15; ++n)
            std::snprintf(names[281 + n], sizeof(names[0]), "f%d", n);
        static const char* const kFrom300[] = {"numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl",
                                               "left ctrl", "right alt", "left alt", "right cmd", "left cmd", "left super",
                                               "right super", "alt gr", "compose", "help", "print screen", "sys req", "break",
                                               "menu", "power", "euro", "undo"};
        for (int i = 0; i < 23; ++i)
            set(300 + i, kFrom300[i]);
        for (int b = 0; b < kMouseButtonCount; ++b)
            std::snprintf(names[kKeyMouse0 + b], sizeof(names[0]), "mouse %d", b);
        for (int b = 0; b < kJoystickButtonCount; ++b)
            std::snprintf(names[kKeyJoystickButton0 + b], sizeof(names[0]), "joystick button %d", b);
        // Joystick 2 button 3 gets 350 + 1 * 20 + 3 = 373, and joystick 11 button 19 gets 569, the
        // last code. Slot 0 is skipped because the any-joystick names above cover it.
        for (int j = 1; j < kJoystickCount; ++j)
            for (int b = 0; b < kJoystickButtonCount; ++b)
                std::snprintf(names[kKeyJoystick1Button0 + (j - 1) * kJoystickButtonCount + b], sizeof(names[0]),
                              "joystick %d button %d", j, b);
    }
};

const KeyNameTable& KeyNames()
{
    static const KeyNameTable s_Table;
    return s_Table;
}

// The keys are views into the static name table, not copies, so the table has to outlive the map.
typedef std::unordered_map<std::string_view, int> KeyCodeMap;
KeyCodeMap* s_KeyCodes = nullptr;

KeyCodeMap* BuildKeyCodeMap()
{
    auto* map = new KeyCodeMap();
    map->reserve(kKeyCodeCount);
    const KeyNameTable& t = KeyNames();
    // Code 0 is left out because 0 is also the answer for an unknown name. emplace keeps the first
    // entry, so a name shared by two codes would resolve to the lower one.
    for (int code = 1; code < kKeyCodeCount; ++code)
        if (t.names[code][0])
            map->emplace(t.names[code], code);
    return map;
}

// Stops at zero instead of crossing it: 0.02 with a step of 0.05 gives 0, not -0.03.
float MoveTowardsZero(float v, float step)
{
    if (v > 0.0f)
        return v - step > 0.0f ? v - step : 0.0f;
    if (v < 0.0f)
        return v + step < 0.0f ? v + step : 0.0f;
    return v;
}

// Key names in the stored form, codes in memory.
template <class TransferFunction>
void TransferKeyName(TransferFunction& transfer, int32_t& code, const char* name)
{
    core::string text;
    // A code without a name, such as 65, is written as an empty string and reads back as 0.
    if constexpr (!TransferFunction::kIsReading)
        text = KeyCodeToName(code);
    else if constexpr (TransferFunction::kIsReadingByTypeTree)
        text = KeyCodeToName(code);
    transfer.Transfer(text, name, kDebugOnlyFieldFlag);
    if constexpr (TransferFunction::kIsReading)
    {
        // Data read by type tree may lack the field. Returning here keeps the present code, which
        // matters for a nameless code that the trip through text would turn into 0.
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            if (!transfer.DidReadLastField())
                return;
        code = KeyNameToCode(text.c_str());
    }
}
} // namespace

const char* KeyCodeToName(int code)
{
    if (code < 0 || code >= kKeyCodeCount)
        return "";
    return KeyNames().names[code];
}

int KeyNameToCode(const char* name)
{
    if (!name || !*name)
        return 0;
    // Building on demand lets lookups work before InitializeClass and after CleanupClass.
    if (!s_KeyCodes)
        s_KeyCodes = BuildKeyCodeMap();
    auto it = s_KeyCodes->find(std::string_view(name));
    return it == s_KeyCodes->end() ? 0 : it->second;
}

// ---------------------------------------------------------------- axes

void InputAxis::SetName(const char* name)
{
    m_Name = name ? name : "";
    // The hash has to follow every change of the name: PickAxis and AnyKeyAxis reject an axis on
    // its hash before they compare text.
    m_NameHash = HashString(m_Name.c_str());
}

void InputAxis::Update(const InputManager& input, float dt)
{
    // value is left inverted at the end of an update, so the inversion is undone first and the key
    // smoothing continues from the right side of zero. rawValue needs no undoing, because each
    // branch sets it afresh.
    if (invert)
        value = -value;
    if (type == kJoystickAxis)
    {
        const float raw = input.GetJoystickAxis(joyNum, axis);
        rawValue = raw;
        // The dead zone applies after scaling, and the rest is stretched so that output starts at
        // 0 on its edge. With sensitivity 1 and dead 0.19, a reading of 0.595 gives (0.595 - 0.19)
        // / 0.81 = 0.5. rawValue keeps the unscaled reading.
        const float v = sensitivity * raw;
        if (v > 1.0f)
            value = 1.0f;
        else if (v < -1.0f)
            value = -1.0f;
        else if (v > -dead && v < dead)
            value = 0.0f;
        else if (v > 0.0f)
            value = (v - dead) / (1.0f - dead);
        else
            value = -((-v - dead) / (1.0f - dead));
    }
    else if (type == kMouseMovement)
    {
        // Mouse deltas already cover a whole frame, so dt plays no part, and the result is not
        // clamped to -1..1. Axis 2 and other numbers not tested here read the vertical scroll.
        float raw;
        if (axis == 0)
            raw = input.GetMouseDelta().x;
        else if (axis == 1)
            raw = input.GetMouseDelta().y;
        else if (axis == 3)
            raw = input.GetMouseScrollDelta().x;
        else
            raw = input.GetMouseScrollDelta().y;
        rawValue = raw;
        value = sensitivity * raw;
    }
    else
    {
        // An unassigned button holds code 0, which reads as released as long as no writer sets key
        // 0.
        const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        rawValue = 0.0f;
        // Opposite keys held together freeze value where it is, while rawValue reads 0.
        if (positive && negative)
        {
        }
        else if (positive)
        {
            // Snapping spends this update on the return to 0; the ramp starts with the next one.
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                // With sensitivity 3 and dt 0.1, value climbs from 0 through 0.3, 0.6 and 0.9 and
                // is then cut to 1. If it is still negative after the step, gravity speeds up the
                // turn.
                value += dt * sensitivity;
                if (value < 0.0f)
                    value += dt * gravity;
            }
            value = value < 1.0f ? value : 1.0f;
            rawValue = 1.0f;
        }
        else if (negative)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                // Mirrors the positive side. Without snap, at 0.5 with sensitivity 3, gravity 3
                // and dt 0.1, value drops to 0.2, is still positive, and loses another 0.3 to end
                // at -0.1.
                value -= dt * sensitivity;
                if (value > 0.0f)
                    value -= dt * gravity;
            }
            value = value > -1.0f ? value : -1.0f;
            rawValue = -1.0f;
        }
        else if (gravity != 0.0f)
            value = MoveTowardsZero(value, gravity * dt);
    }
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsReading)
    {
        transfer.Transfer(m_Name, "m_Name");
        // The hash is not stored, so it has to be rebuilt from the name just read.
        m_NameHash = HashString(m_Name.c_str());
    }
    else
        transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKeyName(transfer, negativeButton, "negativeButton");
    TransferKeyName(transfer, positiveButton, "positiveButton");
    TransferKeyName(transfer, altNegativeButton, "altNegativeButton");
    TransferKeyName(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", kDebugOnlyFieldFlag);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", kDebugOnlyFieldFlag);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

// ---------------------------------------------------------------- manager

InputManager& GetInputManager()
{
    return *static_cast<InputManager*>(GetManager(kInputManager));
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerIfExists(kInputManager));
}

void InputManager::InitializeClass()
{
    if (!s_KeyCodes)
        s_KeyCodes = BuildKeyCodeMap();
}

void InputManager::CleanupClass()
{
    delete s_KeyCodes;
    // Nulling the pointer makes a later lookup build a new map instead of using the freed one.
    s_KeyCodes = nullptr;
}

InputManager::InputManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    MakeDefaultAxes();
}

namespace
{
// One row of the default table. type holds an InputAxis::Type number, and keys are given by name,
// with "" for none. There is no joystick column, so joyNum stays 0 and joystick rows read the
// aggregate slot.
struct DefaultAxis
{
    const char* name;
    int type;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    float gravity, dead, sensitivity;
    bool snap, invert;
    int axis;
};

// Rows 15..17 are also what data stored before they existed lacks.
const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", 0, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0},
    {"Vertical", 0, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0},
    {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0},
    {"Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0},
    {"Fire3", 0, "left shift", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0},
    {"Jump", 0, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Mouse X", 1, "", "", "", "", 0, 0, 0.1f, false, false, 0},
    {"Mouse Y", 1, "", "", "", "", 0, 0, 0.1f, false, false, 1},
    {"Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1f, false, false, 2},
    {"Horizontal", 2, "", "", "", "", 0, 0.19f, 1, false, false, 0},
    {"Vertical", 2, "", "", "", "", 0, 0.19f, 1, false, true, 1},
    {"Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Jump", 0, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Submit", 0, "return", "", "joystick button 0", "", 1000, 0.001f, 1000, false, false, 0},
    {"Submit", 0, "enter", "", "space", "", 1000, 0.001f, 1000, false, false, 0},
    {"Cancel", 0, "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, false, false, 0},
};
// An index into kDefaultAxes: it has to move along if rows are inserted before the "Submit"
// entries.
constexpr int kFirstAxisAddedInVersion2 = 15;

InputAxis MakeAxis(const DefaultAxis& d)
{
    InputAxis a(d.name);
    a.type = d.type;
    a.positiveButton = KeyNameToCode(d.positive);
    a.negativeButton = KeyNameToCode(d.negative);
    a.altPositiveButton = KeyNameToCode(d.altPositive);
    a.altNegativeButton = KeyNameToCode(d.altNegative);
    a.gravity = d.gravity;
    a.dead = d.dead;
    a.sensitivity = d.sensitivity;
    a.snap = d.snap;
    a.invert = d.invert;
    a.axis = d.axis;
    return a;
}
} // namespace

void InputManager::MakeDefaultAxes()
{
    m_Axes.clear();
    m_Axes.reserve(sizeof(kDefaultAxes) / sizeof(kDefaultAxes[0]));
    for (const DefaultAxis& d : kDefaultAxes)
        m_Axes.push_back(MakeAxis(d));
}

void InputManager::Reset()
{
    Super::Reset();
    m_CompositionString.clear();
    MakeDefaultAxes();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    ClearAllInput();
}

void InputManager::ProcessInput()
{
    // Slot 0 is rebuilt before the axes update, because axes with joyNum 0 read it. Anything
    // written to slot 0 from outside is overwritten here.
    float* aggregate = m_JoystickAxes[0];
    for (int j = 0; j < kJoystickAxisCount; ++j)
        aggregate[j] = 0.0f;
    for (int s = 1; s < kJoystickCount; ++s)
        for (int j = 0; j < kJoystickAxisCount; ++j)
            if (std::fabs(m_JoystickAxes[s][j]) > std::fabs(aggregate[j]))
                aggregate[j] = m_JoystickAxes[s][j];
    const TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager, dt is 0: key axes stop ramping, while mouse and joystick axes still
    // follow their input.
    const float dt = time ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& a : m_Axes)
        a.Update(*this, dt);
}

// Clears only what lasts one frame. Held keys, joystick values and the mouse position are lasting
// states that stay until a writer changes them.
void InputManager::ResetInputAfterFrame()
{
    std::memset(m_DownKeys, 0, sizeof(m_DownKeys));
    std::memset(m_UpKeys, 0, sizeof(m_UpKeys));
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
    m_InputString.clear();
}

// Held keys are dropped without an up event, and a release that arrives later reports none either,
// since the key no longer counts as held. Mouse position and typed text are left alone.
void InputManager::ClearAllInput()
{
    for (InputAxis& a : m_Axes)
        a.value = a.rawValue = 0.0f;
    std::memset(m_HeldKeys, 0, sizeof(m_HeldKeys));
    std::memset(m_DownKeys, 0, sizeof(m_DownKeys));
    std::memset(m_UpKeys, 0, sizeof(m_UpKeys));
    std::memset(m_JoystickAxes, 0, sizeof(m_JoystickAxes));
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
}

void InputManager::SetKeyState(int code, bool pressed)
{
    if (code < 0 || code >= kKeyCodeCount)
        return;
    // Each key is one bit in 32-bit words: code 323 is bit 3 of word 10.
    const uint32_t bit = 1u << (code & 31);
    const int word = code >> 5;
    const bool held = (m_HeldKeys[word] & bit) != 0;
    if (pressed)
    {
        // Only a change from released to held counts as a press, so repeated press reports do not
        // raise it again. A press and release within one frame leaves both the down and up bits
        // set, and GetKey still sees the tap through the down bit.
        if (!held)
            m_DownKeys[word] |= bit;
        m_HeldKeys[word] |= bit;
    }
    else
    {
        if (held)
            m_UpKeys[word] |= bit;
        m_HeldKeys[word] &= ~bit;
    }
}

bool InputManager::GetAnyKey() const
{
    for (int w = 0; w < kKeyWords; ++w)
        if (m_HeldKeys[w] | m_DownKeys[w])
            return true;
    return false;
}

bool InputManager::GetAnyKeyDown() const
{
    for (int w = 0; w < kKeyWords; ++w)
        if (m_DownKeys[w])
            return true;
    return false;
}

float InputManager::GetJoystickAxis(int joystick, int axis) const
{
    if (joystick < 0 || joystick >= kJoystickCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0.0f;
    return m_JoystickAxes[joystick][axis];
}

void InputManager::SetJoystickAxis(int joystick, int axis, float value)
{
    if (joystick < 0 || joystick >= kJoystickCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    m_JoystickAxes[joystick][axis] = value;
}

template <class Pick>
float InputManager::PickAxis(const char* name, Pick pick) const
{
    if (!name)
        return 0.0f;
    // The hash is computed once and filters the axes cheaply; the text comparison after it guards
    // against two names with the same hash.
    const uint32_t hash = HashString(name);
    float best = 0.0f;
    bool found = false;
    for (const InputAxis& a : m_Axes)
    {
        if (a.m_NameHash != hash || a.m_Name != std::string_view(name))
            continue;
        const float v = pick(a);
        // Two "Horizontal" axes at 0.4 and -0.7 give -0.7. When no axis matches, the result is 0,
        // which HasAxis can tell apart from an axis at rest.
        if (!found || std::fabs(v) > std::fabs(best))
            best = v;
        found = true;
    }
    return best;
}

float InputManager::GetAxis(const char* name) const
{
    return PickAxis(name, [](const InputAxis& a) { return a.value; });
}

float InputManager::GetAxisRaw(const char* name) const
{
    // rawValue of a mouse or joystick axis is the bare reading without sensitivity or dead zone,
    // so those types answer with value instead.
    return PickAxis(name, [](const InputAxis& a) { return a.type == InputAxis::kKeyOrMouseButton ? a.rawValue : a.value; });
}

template <class KeyTest>
bool InputManager::AnyKeyAxis(const char* name, KeyTest test) const
{
    if (!name)
        return false;
    const uint32_t hash = HashString(name);
    // Negative keys count as well, so "Horizontal" is pressed by "left" as much as by "right".
    // Mouse and joystick axes are passed over.
    for (const InputAxis& a : m_Axes)
        if (a.type == InputAxis::kKeyOrMouseButton && a.m_NameHash == hash && a.m_Name == std::string_view(name) &&
            (test(a.positiveButton) || test(a.negativeButton) || test(a.altPositiveButton) || test(a.altNegativeButton)))
            return true;
    return false;
}

bool InputManager::GetButtonDown(const char* name) const
{
    return AnyKeyAxis(name, [this](int code) { return IsDown(code); });
}

bool InputManager::GetButton(const char* name) const
{
    return AnyKeyAxis(name, [this](int code) { return GetKey(code); });
}

// One released key is enough, even while another key of the same axis is still held.
bool InputManager::GetButtonUp(const char* name) const
{
    return AnyKeyAxis(name, [this](int code) { return IsUp(code); });
}

bool InputManager::HasAxis(const char* name) const
{
    if (!name)
        return false;
    for (const InputAxis& a : m_Axes)
        if (a.m_Name == std::string_view(name))
            return true;
    return false;
}

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::kIsRemapping)
        return;   // no references
    else
    {
        transfer.Transfer(m_Axes, "m_Axes", kDebugOnlyFieldFlag);
        // Data of version 1 lacks the last three default rows, so they are appended after the
        // stored axes: 15 stored axes become 18. This has to follow the transfer of m_Axes, which
        // supplies the list they extend.
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            if (transfer.StoredVersionAtMost(1))
                for (int i = kFirstAxisAddedInVersion2; i < static_cast<int>(sizeof(kDefaultAxes) / sizeof(kDefaultAxes[0])); ++i)
                    m_Axes.push_back(MakeAxis(kDefaultAxes[i]));
    }
}

ORVAN_IMPLEMENT_SERIALIZE(InputManager)

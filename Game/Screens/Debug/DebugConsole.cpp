#include "Game/Screens/Debug/DebugConsole.h"

#include <algorithm>
#include <functional>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Operations/StartupConsole.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Screen.h"

namespace Game
{
namespace
{
constexpr OrvanEngine::KeyCode kConsoleToggleKeys[] = {static_cast<OrvanEngine::KeyCode>(92), static_cast<OrvanEngine::KeyCode>(60),
                                                       static_cast<OrvanEngine::KeyCode>(49)};
constexpr OrvanEngine::KeyCode kConsoleReturnKey = static_cast<OrvanEngine::KeyCode>(13);
constexpr int32_t kConsoleEnterKeys[] = {13, 271};
} // namespace

OrvanEngine::Ref<DebugConsole> DebugConsole::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    if (parent)
        if (const OrvanEngine::Ref<OrvanEngine::Transform> existing = parent->Find(kObjectName))
            if (OrvanEngine::Ref<DebugConsole> console = existing->GetComponent<DebugConsole>())
                return console;
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(kObjectName);
    if (parent)
    {
        go->get_transform()->SetParent(parent, false);
        go->get_transform()->SetSiblingIndex(parent->get_childCount() - 2);
    }
    OrvanEngine::Ref<DebugConsole> console = go->AddComponent<DebugConsole>();
    console->set_Visible(true);
    Log("Debug console: made");
    return console;
}

// On the first frame: the console starts hidden whatever its maker set.
void DebugConsole::Start() { m_Visible = false; }

OrvanEngine::Rect DebugConsole::FieldRect(int32_t screenWidth, int32_t screenHeight)
{
    const float s = static_cast<float>(screenHeight) / kReferenceHeight;
    // On a narrow screen the height's scale alone would draw the field and its text off the
    // right edge (823 pixels on a 640-pixel-wide portrait screen).
    const float room = static_cast<float>(screenWidth) - 40.0f * s;
    return OrvanEngine::Rect(20.0f * s, 20.0f * s, std::max(0.0f, std::min(900.0f * s, room)), 40.0f * s);
}

int32_t DebugConsole::FittingFontSize(float room, const std::function<float(int32_t)>& lineHeight)
{
    // A line taller than the field inside its padding is cut off at both ends (the 40-pixel
    // font in the 37-pixel field of a 1136-pixel-high screen): the font shrinks until it fits.
    const float line = lineHeight(kFontSize);
    if (line <= room || line <= 0.0f)
        return kFontSize;
    int32_t size = std::clamp(static_cast<int32_t>(static_cast<float>(kFontSize) * room / line), 1, kFontSize);
    // The estimate from the proportion, then to the largest that fits (lines are whole pixels).
    while (size > 1 && lineHeight(size) > room)
        --size;
    while (size + 1 < kFontSize && lineHeight(size + 1) <= room)
        ++size;
    return size;
}

void DebugConsole::Update()
{
    // A Return reaches both the frame's key check and the field's key event, in
    // either order: whichever sees the press first runs the line, the other not.
    const bool returnDown = OrvanEngine::Input::GetKeyDown(kConsoleReturnKey);
    const bool fieldTookThisReturn = m_FieldTookReturn;
    m_FieldTookReturn = false;
    m_FrameTookReturn = false;
    for (const OrvanEngine::KeyCode key : kConsoleToggleKeys)
        if (OrvanEngine::Input::GetKeyDown(key))
        {
            m_Visible = !m_Visible;
            Log(std::string("Debug console: ") + (m_Visible ? "shown" : "hidden"));
            return;
        }
    if (!returnDown || fieldTookThisReturn)
        return;
    m_FrameTookReturn = true;
    m_Visible = false;
    if (!m_Text.empty())
        Execute(m_Text);
}

void DebugConsole::OnGUI()
{
    if (!m_Visible)
        return;
    if (!m_Style)
    {
        const OrvanEngine::Ref<OrvanEngine::GUISkin> skin = OrvanEngine::GUI::get_skin();
        const OrvanEngine::Ref<OrvanEngine::GUIStyle> field = skin ? skin->get_textField() : nullptr;
        m_Style = field ? OrvanEngine::New<OrvanEngine::GUIStyle>(*field) : OrvanEngine::New<OrvanEngine::GUIStyle>();
        m_Style->set_alignment(OrvanEngine::TextAnchor::MiddleLeft);
        m_Style->set_fontStyle(1);
    }
    const OrvanEngine::Rect rect = FieldRect(OrvanEngine::Screen::get_width(), OrvanEngine::Screen::get_height());
    const float room = rect.height - static_cast<float>(m_Style->paddingValues().vertical());
    m_Style->set_fontSize(FittingFontSize(room, [this](int32_t size) {
        m_Style->set_fontSize(size);
        return m_Style->get_lineHeight();
    }));
    const OrvanEngine::Ref<OrvanEngine::String> typed = OrvanEngine::GUI::TextField(rect, OrvanEngine::String::New(m_Text), -1, m_Style);
    m_Text = typed ? typed->ToUTF8() : std::string();
    const OrvanEngine::Ref<OrvanEngine::Event> current = OrvanEngine::Event::get_current();
    // The key going down only: its release would run the line a second time.
    if (current && current->get_type() == OrvanEngine::EventType::KeyDown)
        for (const int32_t key : kConsoleEnterKeys)
            if (current->get_keyCode() == key)
            {
                if (!m_FrameTookReturn)
                {
                    m_FieldTookReturn = true;
                    Execute(m_Text);
                }
                OrvanEngine::GUI::FocusControl("");
                m_Visible = false;
                break;
            }
    OrvanEngine::GUI::SetNextControlName("");
}

void DebugConsole::Execute(const std::string& line)
{
    ICoroutineService* coroutines = ServiceRegistry::get_Coroutines();
    if (!coroutines || line.empty())
        return;
    StartupConsole::RunLines({line}, *coroutines);
}
} // namespace Game

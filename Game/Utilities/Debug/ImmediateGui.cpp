#include "Game/Utilities/Debug/ImmediateGui.h"

#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIEvent.h"

namespace Game
{
namespace
{
IImmediateGui*& Slot()
{
    static IImmediateGui* gui = nullptr;
    return gui;
}
} // namespace

IImmediateGui* IImmediateGui::Current()
{
    // In the engine's GUI passes only the repaint draws: the layout and input
    // events would draw every element once more.
    if (OrvanEngine::GUIPass::IsRunning())
    {
        const OrvanEngine::Ref<OrvanEngine::Event> event = OrvanEngine::Event::get_current();
        if (!event || event->get_type() != OrvanEngine::EventType::Repaint)
            return nullptr;
    }
    return Slot();
}
void IImmediateGui::SetCurrent(IImmediateGui* gui) { Slot() = gui; }
void IImmediateGui::ClearCurrent(const IImmediateGui* gui)
{
    if (Slot() == gui)
        Slot() = nullptr;
}
} // namespace Game

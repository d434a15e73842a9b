#include "Game/Utilities/Debug/ImmediateGui.h"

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
IImmediateGui* IImmediateGui::Current() { return Slot(); }
void IImmediateGui::SetCurrent(IImmediateGui* gui) { Slot() = gui; }
} // namespace Game

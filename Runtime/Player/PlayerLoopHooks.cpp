/*
 * Keeps the functions that modules put into the loop's numbered slots, and one pointer for each
 * optional module interface. Slots 21, 43 and 44 pass arguments, so they live in typed members and
 * each setter refuses slots of another type.
 */
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
    bool IsTypedSlot(int slot) { return slot == 21 || slot == 43 || slot == 44; }
}

bool PlayerLoopHooks::Set(int slot, PlayerLoopHook fn)
{
    if (slot < 0 || slot >= kPlayerLoopHookCount || IsTypedSlot(slot))
        return false;
    // A null function empties the slot again.
    m_Plain[slot] = fn;
    return true;
}

bool PlayerLoopHooks::SetTimeHook(int slot, PlayerLoopTimeHook fn)
{
    if (slot != 21)
        return false;
    m_Time = fn;
    return true;
}

bool PlayerLoopHooks::SetDisplayHook(int slot, PlayerLoopDisplayHook fn)
{
    if (slot != 43 && slot != 44)
        return false;
    m_Display[slot == 43 ? 0 : 1] = fn;
    return true;
}

bool PlayerLoopHooks::IsSet(int slot) const
{
    if (slot == 21) return m_Time != nullptr;
    if (slot == 43) return m_Display[0] != nullptr;
    if (slot == 44) return m_Display[1] != nullptr;
    return slot >= 0 && slot < kPlayerLoopHookCount && m_Plain[slot] != nullptr;
}

void PlayerLoopHooks::Clear() { *this = PlayerLoopHooks(); }

PlayerLoopHooks& GetPlayerLoopHooks()
{
    // Built on the first call, so a module may register before other start-up code has touched the
    // hooks.
    static PlayerLoopHooks s_Hooks;
    return s_Hooks;
}

// Type and Name are separate because a type may be qualified by a namespace, which cannot be
// pasted into a function name. The setter stores the bare pointer and takes no ownership.
#define ORVAN_MODULE_INTERFACE(Type, Name) \
    namespace { Type* s_##Name = nullptr; } \
    Type* Get##Name() { return s_##Name; } \
    void Set##Name(Type* p) { s_##Name = p; }

ORVAN_MODULE_INTERFACE(IAnimationStateNetworkProvider, IAnimationStateNetworkProvider)
ORVAN_MODULE_INTERFACE(IEnlighten, IEnlighten)
ORVAN_MODULE_INTERFACE(IIMGUI, IIMGUI)
ORVAN_MODULE_INTERFACE(IPhysics2D, IPhysics2D)
ORVAN_MODULE_INTERFACE(IPhysics, IPhysics)
ORVAN_MODULE_INTERFACE(TextRendering::ITextRendering, ITextRendering)
ORVAN_MODULE_INTERFACE(IRaycast, IRaycast)
ORVAN_MODULE_INTERFACE(IAudio, IAudio)
ORVAN_MODULE_INTERFACE(IParticleSystem, IParticleSystem)

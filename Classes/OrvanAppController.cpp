#include "Classes/OrvanAppController.h"
#include "Classes/Orvan/DisplayManager.h"
#include "Classes/UI/OrvanView.h"
#include "Classes/UI/OrvanViewController.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Shell/RunLoop.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Player/TouchInput.h"

namespace
{
    ShellFlags s_Flags;
    OrvanAppController* s_Current = nullptr;
    const pal::View* RenderingViewForTouches() { return GetAppOrvanView(); }
}

ShellFlags& GetShellFlags() { return s_Flags; }

void UpdateIOSVersionFlags()
{
    s_Flags.ios70 = pal::SystemVersionAtLeast(7, 0);
    s_Flags.ios80 = pal::SystemVersionAtLeast(8, 0);
    s_Flags.ios81 = pal::SystemVersionAtLeast(8, 1);
    s_Flags.ios90 = pal::SystemVersionAtLeast(9, 0);
    s_Flags.ios91 = pal::SystemVersionAtLeast(9, 1);
    s_Flags.ios100 = pal::SystemVersionAtLeast(10, 0);
}

OrvanAppController::OrvanAppController()
{
    s_Current = this;
    GetShellEngineEntries().notifyFramerateChange = &NotifyFramerateChange;
    gTouchRenderingView = &RenderingViewForTouches;
}

OrvanAppController::~OrvanAppController()
{
    if (m_DisplayLink)
        m_DisplayLink->Invalidate();
    if (s_Current == this)
    {
        s_Current = nullptr;
        GetShellEngineEntries().notifyFramerateChange = nullptr;
        gTouchRenderingView = nullptr;
    }
}

OrvanAppController* GetAppController() { return s_Current; }
pal::ViewController* GetAppRootViewController() { return s_Current ? s_Current->GetRootViewController().get() : nullptr; }
OrvanView* GetAppOrvanView() { return s_Current ? s_Current->GetOrvanView().get() : nullptr; }
int GetAppContentOrientation() { OrvanView* v = GetAppOrvanView(); return v ? v->ContentOrientation() : 0; }

void PostNotificationWithRootViewController(const char* name)
{
    pal::NotificationCenter::Default().Post(name, GetAppRootViewController());
}

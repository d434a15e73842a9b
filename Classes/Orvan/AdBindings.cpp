// The engine side of OrvanEngine.iOS.ADBannerView and ADInterstitialAd: the script
// objects hold the shell's advertisement objects as native pointers.
#include "Classes/Orvan/AdBindings.h"

#include "Classes/Orvan/AdBanner.h"
#include "Classes/OrvanAppController.h"
#include "Platform/ScriptRuntime/InternalCall.h"

namespace
{
// Script keeps these objects as plain integers, with 0 for no object. The casts check nothing, so
// a value has to come from the matching create call and must not be used after its destroy call.
OrvanADBanner* Banner(intptr_t p) { return reinterpret_cast<OrvanADBanner*>(p); }
OrvanInterstitialAd* Interstitial(intptr_t p) { return reinterpret_cast<OrvanInterstitialAd*>(p); }

// Returns 0 while the root controller or its view doesn't exist yet. Script passes the type first
// and the layout second; the constructor takes them the other way round.
intptr_t CreateBanner(int32_t type, int32_t layout)
{
    pal::ViewController* root = GetAppRootViewController();
    if (!root || !root->GetView())
        return 0;
    return reinterpret_cast<intptr_t>(new OrvanADBanner(root->GetView(), layout, type));
}

// Deleting a null pointer does nothing, so 0 is accepted here too.
void DestroyBanner(intptr_t banner) { delete Banner(banner); }

bool BannerAdLoaded(intptr_t banner) { return banner && Banner(banner)->View()->BannerLoaded(); }
// Reports what ShowBanner last asked for, cleared by a load failure; during a rotation it stays
// true although the view is hidden.
bool BannerAdVisible(intptr_t banner) { return banner && Banner(banner)->AdVisible(); }

void ShowAdBanner(intptr_t banner, bool show)
{
    if (banner)
        Banner(banner)->ShowBanner(show);
}

void LayoutBanner(intptr_t banner, int32_t layout)
{
    if (banner)
        Banner(banner)->LayoutBanner(layout);
}

// Stores the centre and lays out again, but the point only counts for a placement code that refers
// to the user centre.
void MoveBanner(intptr_t banner, float x, float y)
{
    if (banner)
        Banner(banner)->PositionForUserLayout(pal::Point{x, y});
}

intptr_t CreateInterstitial(bool autoReload)
{
    OrvanAppController* app = GetAppController();
    if (!app || !app->GetRootViewController())
        return 0;
    return reinterpret_cast<intptr_t>(new OrvanInterstitialAd(app->GetRootViewController(), autoReload));
}

void DestroyInterstitial(intptr_t interstitial)
{
    if (interstitial)
        delete Interstitial(interstitial);
}

// The inner check matters because the object can be without an advertisement: with automatic
// reloading off, an unload leaves it empty until a reload is asked for.
bool InterstitialAdLoaded(intptr_t interstitial)
{
    return interstitial && Interstitial(interstitial)->Interstitial() && Interstitial(interstitial)->Interstitial()->Loaded();
}

// Whether anything was presented is not passed on to script.
void ShowInterstitial(intptr_t interstitial)
{
    if (interstitial)
        Interstitial(interstitial)->Show();
}

// Replaces the advertisement whatever the automatic reload setting is.
void ReloadInterstitial(intptr_t interstitial)
{
    if (interstitial)
        Interstitial(interstitial)->ReloadAD();
}
} // namespace

// Each string is the script class and method that the function is bound to, so renaming either
// side means changing both.
void RegisterAdBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.iOS.ADBannerView::Native_CreateBanner", &CreateBanner);
    RegisterInternalCall("OrvanEngine.iOS.ADBannerView::Native_DestroyBanner", &DestroyBanner);
    RegisterInternalCall("OrvanEngine.iOS.ADBannerView::Native_BannerAdLoaded", &BannerAdLoaded);
    RegisterInternalCall("OrvanEngine.iOS.ADBannerView::Native_BannerAdVisible", &BannerAdVisible);
    RegisterInternalCall("OrvanEngine.iOS.ADBannerView::Native_ShowAdBanner", &ShowAdBanner);
    RegisterInternalCall("OrvanEngine.iOS.ADBannerView::Native_LayoutBanner", &LayoutBanner);
    RegisterInternalCall("OrvanEngine.iOS.ADBannerView::Native_MoveBanner", &MoveBanner);
    RegisterInternalCall("OrvanEngine.iOS.ADInterstitialAd::Native_CreateInterstitial", &CreateInterstitial);
    RegisterInternalCall("OrvanEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial", &DestroyInterstitial);
    RegisterInternalCall("OrvanEngine.iOS.ADInterstitialAd::Native_InterstitialAdLoaded", &InterstitialAdLoaded);
    RegisterInternalCall("OrvanEngine.iOS.ADInterstitialAd::Native_ShowInterstitial", &ShowInterstitial);
    RegisterInternalCall("OrvanEngine.iOS.ADInterstitialAd::Native_ReloadInterstitial", &ReloadInterstitial);
}

/*
 * Passes banner and interstitial operations to the engine through internal calls named by their
 * full script signatures, and brings ad events back. A constructor obtains a native handle, the
 * later calls pass it along, and the destructor gives it up. Events enter through the static Fire
 * methods, which run handler lists belonging to the class rather than to one ad, so a handler
 * hears about all ads of its kind. RegisterAdClasses exposes the handle fields and the Fire
 * methods to the script runtime.
 */
#include "ScriptApi/iOSAds.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine::iOS
{
namespace
{
// Joins adjacent string literals at compile time, so the argument must itself be a literal,
// written with its script parameter types.
#define BANNER_CALL(name) "OrvanEngine.iOS.ADBannerView::" name
#define INTERSTITIAL_CALL(name) "OrvanEngine.iOS.ADInterstitialAd::" name

// A snapshot: a handler may add more.
void RunAdHandlers(const std::vector<std::function<void()>>& handlers)
{
    // Adding to the live list could move its storage and invalidate the loop's iterators. With the
    // copy, changes made by a handler count from the next firing: if the first of three handlers
    // calls RemoveAllHandlers, the other two still run this time.
    const std::vector<std::function<void()>> copy = handlers;
    // Invoking an empty std::function throws std::bad_function_call, so empty entries are skipped.
    for (const auto& h : copy)
        if (h)
            h();
}
} // namespace

ADBannerView::ADBannerView(Type type, Layout layout) : m_Layout(layout)
{
    static InternalCall<intptr_t(int32_t, int32_t)> ic{BANNER_CALL("Native_CreateBanner(System.Int32,System.Int32)")};
    m_BannerView = ic(static_cast<int32_t>(type), static_cast<int32_t>(layout));
}

ADBannerView::~ADBannerView()
{
    // Zero stands for no native banner, which leaves nothing to destroy.
    if (!m_BannerView)
        return;
    static InternalCall<void(intptr_t)> ic{BANNER_CALL("Native_DestroyBanner(System.IntPtr)")};
    ic(m_BannerView);
    m_BannerView = 0;
}

bool ADBannerView::get_loaded() const
{
    static InternalCall<bool(intptr_t)> ic{BANNER_CALL("Native_BannerAdLoaded(System.IntPtr)")};
    return ic(m_BannerView);
}

bool ADBannerView::get_visible() const
{
    static InternalCall<bool(intptr_t)> ic{BANNER_CALL("Native_BannerAdVisible(System.IntPtr)")};
    return ic(m_BannerView);
}

void ADBannerView::set_visible(bool visible)
{
    static InternalCall<void(intptr_t, bool)> ic{BANNER_CALL("Native_ShowAdBanner(System.IntPtr,System.Boolean)")};
    ic(m_BannerView, visible);
}

void ADBannerView::set_layout(Layout layout)
{
    // The layout is kept here as well because get_layout answers from this copy and does not ask
    // the engine.
    m_Layout = layout;
    static InternalCall<void(intptr_t, int32_t)> ic{BANNER_CALL("Native_LayoutBanner(System.IntPtr,System.Int32)")};
    ic(m_BannerView, static_cast<int32_t>(layout));
}

void ADBannerView::set_position(Vector2 position)
{
    m_Position = position;
    static InternalCall<void(intptr_t, float, float)> ic{BANNER_CALL("Native_MoveBanner(System.IntPtr,System.Single,System.Single)")};
    ic(m_BannerView, position.x, position.y);
}

ADBannerView::HandlerLists& ADBannerView::Handlers()
{
    // Built on first use, so handlers can be added even while other static objects are still being
    // initialised.
    static HandlerLists s_Lists;
    return s_Lists;
}

void ADBannerView::FireBannerWasClicked() { RunAdHandlers(Handlers().clicked); }
void ADBannerView::FireBannerWasLoaded() { RunAdHandlers(Handlers().loaded); }
void ADBannerView::FireBannerFailedToLoad() { RunAdHandlers(Handlers().failed); }

ADInterstitialAd::ADInterstitialAd(bool autoReload)
{
    static InternalCall<intptr_t(bool)> ic{INTERSTITIAL_CALL("Native_CreateInterstitial(System.Boolean)")};
    m_InterstitialAd = ic(autoReload);
}

ADInterstitialAd::~ADInterstitialAd()
{
    if (!m_InterstitialAd)
        return;
    static InternalCall<void(intptr_t)> ic{INTERSTITIAL_CALL("Native_DestroyInterstitial(System.IntPtr)")};
    ic(m_InterstitialAd);
    m_InterstitialAd = 0;
}

bool ADInterstitialAd::get_loaded() const
{
    static InternalCall<bool(intptr_t)> ic{INTERSTITIAL_CALL("Native_InterstitialAdLoaded(System.IntPtr)")};
    return ic(m_InterstitialAd);
}

void ADInterstitialAd::Show()
{
    static InternalCall<void(intptr_t)> ic{INTERSTITIAL_CALL("Native_ShowInterstitial(System.IntPtr)")};
    ic(m_InterstitialAd);
}

void ADInterstitialAd::ReloadAd()
{
    static InternalCall<void(intptr_t)> ic{INTERSTITIAL_CALL("Native_ReloadInterstitial(System.IntPtr)")};
    ic(m_InterstitialAd);
}

ADInterstitialAd::HandlerLists& ADInterstitialAd::Handlers()
{
    static HandlerLists s_Lists;
    return s_Lists;
}

void ADInterstitialAd::FireInterstitialWasLoaded() { RunAdHandlers(Handlers().loaded); }
void ADInterstitialAd::FireInterstitialWasViewed() { RunAdHandlers(Handlers().viewed); }

void RegisterAdClasses(ScriptImageBuilder& img)
{
    // The engine finds these members by the quoted names, so renaming a Fire method in C++ must
    // leave its string as it is.
    img.Class<ADBannerView>("OrvanEngine.iOS", "ADBannerView")
        .Field("m_BannerView", &ADBannerView::m_BannerView, kScriptFieldPrivate)
        .StaticMethod("FireBannerWasClicked", &ADBannerView::FireBannerWasClicked)
        .StaticMethod("FireBannerWasLoaded", &ADBannerView::FireBannerWasLoaded)
        .StaticMethod("FireBannerFailedToLoad", &ADBannerView::FireBannerFailedToLoad);
    img.Class<ADInterstitialAd>("OrvanEngine.iOS", "ADInterstitialAd")
        .Field("m_InterstitialAd", &ADInterstitialAd::m_InterstitialAd, kScriptFieldPrivate)
        .StaticMethod("FireInterstitialWasLoaded", &ADInterstitialAd::FireInterstitialWasLoaded)
        .StaticMethod("FireInterstitialWasViewed", &ADInterstitialAd::FireInterstitialWasViewed);
}
} // namespace OrvanEngine::iOS

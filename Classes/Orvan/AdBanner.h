#pragma once
// The shell's advertisement views for the script classes OrvanEngine.iOS.ADBannerView
// and ADInterstitialAd: placement of a banner or medium rectangle in its parent,
// the engine's pause while the user is in an advertisement, and the events handed
// to the engine, which raises them in script code on its next frame.
#include <memory>

#include "Classes/UI/OrvanViewController.h"
#include "Platform/Ads/AdViews.h"

class OrvanADBanner
{
public:
    // Placement code: -1 manual (the user centre); else bits 0-1 vertical and bits
    // 2-3 horizontal: 0 top / left, 1 bottom / right, 2 centre, 3 the user centre.
    enum { kManualLayout = -1 };

    OrvanADBanner(const std::shared_ptr<pal::View>& parent, int layout, int type = pal::kAdTypeBanner);
    ~OrvanADBanner();
    OrvanADBanner(const OrvanADBanner&) = delete;
    OrvanADBanner& operator=(const OrvanADBanner&) = delete;

    void LayoutBanner(int layout);
    void PositionForUserLayout(pal::Point center);
    void ShowBanner(bool show);
    pal::AdBannerView* View() const { return m_View.get(); }
    bool AdVisible() const { return m_ShowingBanner; }

    // The centre the placement gives B inside P (single precision).
    float LayoutX(const pal::View& parent) const;
    float LayoutY(const pal::View& parent) const;

private:
    void LayoutBannerImpl();

    std::shared_ptr<pal::AdBannerView> m_View;
    pal::Point m_UserLayoutCenter{0, 0};
    int m_BannerLayout = 0;
    bool m_ShowingBanner = false;
    pal::AdBannerView::Delegate m_Delegate;
    ViewControllerListener m_Listener;
};

class OrvanInterstitialAd
{
public:
    OrvanInterstitialAd(const std::shared_ptr<pal::ViewController>& controller, bool autoReload);
    ~OrvanInterstitialAd();
    OrvanInterstitialAd(const OrvanInterstitialAd&) = delete;
    OrvanInterstitialAd& operator=(const OrvanInterstitialAd&) = delete;

    // Presents the loaded advertisement; false when none is loaded.
    bool Show();
    void ReloadAD();
    pal::AdInterstitial* Interstitial() const { return m_Interstitial.get(); }

private:
    void LoadAD();
    void UnloadAD();
    void HandleReloadAD();

    std::unique_ptr<pal::AdInterstitial> m_Interstitial;
    std::shared_ptr<pal::ViewController> m_PresentController;
    bool m_AutoReload;
    bool m_DidShowAd = false;
    bool m_Listening = false;
    pal::AdInterstitial::Delegate m_Delegate;
    ViewControllerListener m_Listener;
    // Cleared at teardown: a reload posted to the main queue finds nothing to do.
    std::shared_ptr<OrvanInterstitialAd*> m_Self;
};

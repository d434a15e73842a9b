/*
 * Turns injected advertisement events into state changes and delegate calls. Each load or failure
 * updates the loaded flag before the delegate is told, so a handler that asks sees the new state.
 * Both the delegate pointer and each of its functions may be empty, and then the event only
 * changes state. An interstitial also holds its presenting controller from presentation until the
 * action finishes.
 */
#include "Platform/Ads/AdViews.h"

#include <algorithm>
#include <vector>

namespace pal
{
    // Any value other than the medium rectangle becomes a banner, so a type of 7 is stored as 0.
    AdBannerView::AdBannerView(int adType) : m_Type(adType == kAdTypeMediumRect ? kAdTypeMediumRect : kAdTypeBanner) { debugName = "AdBannerView"; }

    Size AdBannerView::SizeThatFits(Size parent) const
    {
        if (m_Type == kAdTypeMediumRect)
            return Size{300, 250};
        // The step is inclusive: a parent 768 wide gets a height of 66, one 767 wide gets 50.
        return Size{parent.width, parent.width >= 768 ? 66.0 : 50.0};
    }

    void AdBannerView::InjectLoad()
    {
        m_Loaded = true;
        if (delegate && delegate->didLoadAd)
            delegate->didLoadAd();
    }

    void AdBannerView::InjectFailure(const std::string& description)
    {
        m_Loaded = false;
        if (delegate && delegate->didFailToReceiveAd)
            delegate->didFailToReceiveAd(AdError{description});
    }

    bool AdBannerView::InjectActionBegin(bool willLeaveApplication)
    {
        // Without a delegate the action runs.
        return !(delegate && delegate->actionShouldBegin) || delegate->actionShouldBegin(willLeaveApplication);
    }

    void AdBannerView::InjectActionFinish()
    {
        if (delegate && delegate->actionDidFinish)
            delegate->actionDidFinish();
    }

    namespace
    {
        std::vector<AdInterstitial*>& LiveList()
        {
            // Built on first use, so an interstitial constructed during static initialisation
            // still finds a list.
            static std::vector<AdInterstitial*> s_Live;
            return s_Live;
        }
    }

    AdInterstitial::AdInterstitial() { LiveList().push_back(this); }

    AdInterstitial::~AdInterstitial()
    {
        auto& l = LiveList();
        // Removing keeps the order of the others, which Live promises as newest last.
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
    }

    const std::vector<AdInterstitial*>& AdInterstitial::Live() { return LiveList(); }

    bool AdInterstitial::PresentFromViewController(const std::shared_ptr<ViewController>& controller)
    {
        // A second presentation is refused until InjectActionFinish clears the controller.
        // Presenting leaves the loaded flag as it is.
        if (!m_Loaded || !controller || m_PresentedFrom)
            return false;
        m_PresentedFrom = controller;
        auto cover = std::make_shared<ViewController>();
        cover->SetView(std::make_shared<View>());
        controller->Present(cover);
        controller->ViewWillDisappear(true);
        controller->ViewDidDisappear(true);
        return true;
    }

    void AdInterstitial::InjectLoad()
    {
        m_Loaded = true;
        if (delegate && delegate->didLoad)
            delegate->didLoad();
    }

    void AdInterstitial::InjectUnload()
    {
        m_Loaded = false;
        if (delegate && delegate->didUnload)
            delegate->didUnload();
    }

    void AdInterstitial::InjectFailure(const std::string& description)
    {
        m_Loaded = false;
        if (delegate && delegate->didFail)
            delegate->didFail(AdError{description});
    }

    bool AdInterstitial::InjectActionBegin(bool willLeaveApplication)
    {
        return !(delegate && delegate->actionShouldBegin) || delegate->actionShouldBegin(willLeaveApplication);
    }

    void AdInterstitial::InjectActionFinish()
    {
        // Moving the pointer out empties the member first, so Presented is already false when the
        // controller and the delegate are called. If nothing was presented, the view steps are
        // skipped and the delegate still hears the finish.
        if (std::shared_ptr<ViewController> from = std::move(m_PresentedFrom))
        {
            from->ViewWillAppear(true);
            from->DismissPresented();
            from->ViewDidAppear(true);
        }
        if (delegate && delegate->actionDidFinish)
            delegate->actionDidFinish();
    }
}

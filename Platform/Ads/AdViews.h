#pragma once
// Advertisement views as the platform offers them: a banner (or medium rectangle)
// view and a full-screen interstitial. No advertisement service exists here, so
// nothing ever loads by itself: the load, failure and action events are injected
// (by tests, or a scenario), and reach the delegate exactly as the service's would.
#include <functional>
#include <memory>
#include <string>

#include "Platform/Shell/View.h"

namespace pal
{
    struct AdError
    {
        std::string localizedDescription;
    };

    enum AdType { kAdTypeBanner = 0, kAdTypeMediumRect = 1 };

    class AdBannerView : public View
    {
    public:
        struct Delegate
        {
            // Answers whether the action may run.
            std::function<bool(bool willLeaveApplication)> actionShouldBegin;
            std::function<void()> actionDidFinish;
            std::function<void()> didLoadAd;
            std::function<void(const AdError&)> didFailToReceiveAd;
        };

        explicit AdBannerView(int adType);
        int Type() const { return m_Type; }
        // The size it wants inside a parent of that size: a full-width strip for the
        // banner (50 points, 66 on wide screens), 300 x 250 for the medium rectangle.
        Size SizeThatFits(Size parent) const;
        bool BannerLoaded() const { return m_Loaded; }

        // Not owned; null: events go nowhere.
        Delegate* delegate = nullptr;

        // Injected events.
        void InjectLoad();
        void InjectFailure(const std::string& description);
        // The user taps the advertisement; false when the delegate refused the action.
        bool InjectActionBegin(bool willLeaveApplication);
        void InjectActionFinish();

    private:
        int m_Type;
        bool m_Loaded = false;
    };

    class AdInterstitial
    {
    public:
        struct Delegate
        {
            std::function<void()> didLoad;
            std::function<void()> didUnload;
            std::function<void(const AdError&)> didFail;
            std::function<bool(bool willLeaveApplication)> actionShouldBegin;
            std::function<void()> actionDidFinish;
        };

        AdInterstitial();
        ~AdInterstitial();
        AdInterstitial(const AdInterstitial&) = delete;
        AdInterstitial& operator=(const AdInterstitial&) = delete;

        bool Loaded() const { return m_Loaded; }
        // Covers the controller's view with the advertisement (the controller's view
        // disappears); false when nothing is loaded.
        bool PresentFromViewController(const std::shared_ptr<ViewController>& controller);
        bool Presented() const { return m_PresentedFrom != nullptr; }

        Delegate* delegate = nullptr;

        // Injected events.
        void InjectLoad();
        void InjectUnload();
        void InjectFailure(const std::string& description);
        bool InjectActionBegin(bool willLeaveApplication);
        // The user closes the advertisement: the game's view appears again, then the delegate hears it.
        void InjectActionFinish();

        // The interstitials alive now (the newest last).
        static const std::vector<AdInterstitial*>& Live();

    private:
        bool m_Loaded = false;
        std::shared_ptr<ViewController> m_PresentedFrom;
    };
}

/*
 * Declares the two advertisement objects, each owning one native view through an integer handle.
 * Loaded and visible states are asked of the engine at each read, while a banner's layout and
 * position are answered from the values last set. Events are static and shared by all objects of a
 * class, and handlers take no arguments, so a handler is not told which ad caused the call.
 */
#pragma once
// Advertisement views: a banner (or medium rectangle) placed over the game and a
// full-screen interstitial. Their events arrive on the engine's next frame.
#include <cstdint>
#include <functional>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine::iOS
{
class ADBannerView : public ScriptObject
{
public:
    enum class Type : int32_t { Banner = 0, MediumRect = 1 };
    // Bits 0-1 vertical, bits 2-3 horizontal (0 top/left, 1 bottom/right, 2 centre, 3 manual).
    enum class Layout : int32_t
    {
        // BottomRight is 1 + (1 << 2) = 5 and Center is 2 + (2 << 2) = 10. Top equals TopLeft and
        // Bottom equals BottomLeft, so a switch cannot list both names of a pair. Manual, -1, has
        // all bits set, so both two-bit fields read 3.
        Top = 0, Bottom = 1, TopLeft = 0, TopRight = 4, TopCenter = 8, BottomLeft = 1, BottomRight = 5, BottomCenter = 9,
        CenterLeft = 2, CenterRight = 6, Center = 10, Manual = -1
    };
    using Handler = std::function<void()>;

    ADBannerView(Type type, Layout layout);
    ~ADBannerView() override;
    // A copy would hold the same handle, and both destructors would then destroy one native
    // banner.
    ADBannerView(const ADBannerView&) = delete;
    ADBannerView& operator=(const ADBannerView&) = delete;

    bool get_loaded() const;
    bool get_visible() const;
    void set_visible(bool visible);
    Layout get_layout() const { return m_Layout; }
    void set_layout(Layout layout);
    // The centre in the parent view's points, for manual placement.
    Vector2 get_position() const { return m_Position; }
    void set_position(Vector2 position);

    static void add_onBannerWasClicked(Handler h) { Handlers().clicked.push_back(std::move(h)); }
    static void add_onBannerWasLoaded(Handler h) { Handlers().loaded.push_back(std::move(h)); }
    static void add_onBannerFailedToLoad(Handler h) { Handlers().failed.push_back(std::move(h)); }
    // Empties the clicked, loaded and failed lists together, for all banners; there is no way here
    // to remove a single handler.
    static void RemoveAllHandlers() { Handlers() = {}; }

    // Called by the engine by name.
    static void FireBannerWasClicked();
    static void FireBannerWasLoaded();
    static void FireBannerFailedToLoad();

    // Public so that RegisterAdClasses can take its address, though script code sees the field as
    // private.
    intptr_t m_BannerView = 0;

private:
    struct HandlerLists
    {
        std::vector<Handler> clicked, loaded, failed;
    };
    static HandlerLists& Handlers();
    Layout m_Layout;
    // Holds its default value until set_position is called, even when a layout has placed the
    // banner elsewhere.
    Vector2 m_Position{};
};

class ADInterstitialAd : public ScriptObject
{
public:
    using Handler = std::function<void()>;

    explicit ADInterstitialAd(bool autoReload = true);
    ~ADInterstitialAd() override;
    ADInterstitialAd(const ADInterstitialAd&) = delete;
    ADInterstitialAd& operator=(const ADInterstitialAd&) = delete;

    bool get_loaded() const;
    void Show();
    void ReloadAd();

    static void add_onInterstitialWasLoaded(Handler h) { Handlers().loaded.push_back(std::move(h)); }
    static void add_onInterstitialWasViewed(Handler h) { Handlers().viewed.push_back(std::move(h)); }
    static void RemoveAllHandlers() { Handlers() = {}; }

    static void FireInterstitialWasLoaded();
    static void FireInterstitialWasViewed();

    intptr_t m_InterstitialAd = 0;

private:
    struct HandlerLists
    {
        std::vector<Handler> loaded, viewed;
    };
    static HandlerLists& Handlers();
};

void RegisterAdClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine::iOS

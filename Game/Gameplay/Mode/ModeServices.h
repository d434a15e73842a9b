#pragma once
// The survival mode's registry and its on/off switch. The registry's three
// properties are none outside a built mode: the mode bootstrap sets the
// controller and the results opener when a player is installed and clears them
// at its teardown; the stage-banner screen sets its own opener.
#include <cstdint>
#include <memory>

#include "Game/Base/Delegate.h"

namespace Game
{
class ModeController
{
public:
    bool get_IsActive() const { return m_IsActive; }
    // Raises ActiveChanged only when the value changes.
    void SetActive(bool value);
    Event<bool> ActiveChanged;

private:
    bool m_IsActive = false;
};

class IModeResultsOpener
{
public:
    virtual ~IModeResultsOpener() = default;
    virtual void Open() = 0;
};

class IStageBannerOpener
{
public:
    virtual ~IStageBannerOpener() = default;
    virtual void Open(int32_t stage) = 0;
};

namespace Mode
{
struct ServiceRegistry
{
    static const std::shared_ptr<ModeController>& get_Controller() { return Controller(); }
    static void set_Controller(std::shared_ptr<ModeController> c) { Controller() = std::move(c); }
    static const std::shared_ptr<IModeResultsOpener>& get_ResultsScreen() { return ResultsScreen(); }
    static void set_ResultsScreen(std::shared_ptr<IModeResultsOpener> o) { ResultsScreen() = std::move(o); }
    static const std::shared_ptr<IStageBannerOpener>& get_StageBanner() { return StageBanner(); }
    static void set_StageBanner(std::shared_ptr<IStageBannerOpener> o) { StageBanner() = std::move(o); }

private:
    static std::shared_ptr<ModeController>& Controller();
    static std::shared_ptr<IModeResultsOpener>& ResultsScreen();
    static std::shared_ptr<IStageBannerOpener>& StageBanner();
};
} // namespace Mode
} // namespace Game

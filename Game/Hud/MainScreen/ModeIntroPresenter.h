#pragma once
// The survival mode's introduction (content 80 in window 27), shown once when
// a walk-off switches the mode on: its title, its entries and its text come
// from a small data file; both of the dialog's buttons close it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Mode/ModePorts.h"

namespace Game
{
class KeyedChoiceDialog;

struct ModeIntroData
{
    static constexpr const char* kPath = "Config/ModeIntro";
    std::string titleKey;
    std::string textKey;
    std::vector<std::string> entryKeys;
    // A missing or mistyped field is the argument error naming it.
    static ModeIntroData Read(const std::string& text);
    // The bundle's data; empty data (its error logged) without a readable file.
    static ModeIntroData Load();
};

class ModeIntroPresenter final : public IModeMenuPresenter, public std::enable_shared_from_this<ModeIntroPresenter>
{
public:
    static constexpr const char* kLogPrefix = "Mode menu 80 presenter: ";
    // The dialog's elements: the text and the entry slots Entry0, Entry1, ...
    static constexpr const char* kTextElement = "Text";
    static constexpr const char* kEntryElement = "Entry";
    static constexpr const char* kFirstLabelElement = "First";
    static constexpr const char* kSecondLabelElement = "Second";
    static constexpr const char* kFirstLabelKey = "modeintro.first";
    static constexpr const char* kSecondLabelKey = "modeintro.second";
    static constexpr int32_t kEntrySlots = 4;

    // The mode's port: the bundle's data, bound to every opening of content 80.
    static std::shared_ptr<IModeMenuPresenter> Create();
    static std::shared_ptr<ModeIntroPresenter> Make(ModeIntroData data);
    ~ModeIntroPresenter() override;
    // Fills each dialog 80 as it is shown and closes the window from its buttons.
    void Bind();
    void Fill(KeyedChoiceDialog& view) const;
    // Unless the manager is busy, the top window closes.
    static void OnCloseClicked();
    void Dispose() override;
    const ModeIntroData& get_Data() const { return m_Data; }
    bool get_IsBound() const { return m_Bound; }

private:
    explicit ModeIntroPresenter(ModeIntroData data) : m_Data(std::move(data)) {}
    void OnShown(KeyedChoiceDialog* view);
    ModeIntroData m_Data;
    bool m_Bound = false;
    bool m_Disposed = false;
    // The mark a dialog wired by this presenter carries.
    std::string m_WiredMark;
};
} // namespace Game

#pragma once
// Small contents the frames host: a message built from three texts (59), the player
// record's shown text (34), and the choice dialogs that report a decision through their three events (79, 81).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Game/Events/ChoiceMenu.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class MessageContent : public MenuBase
{
public:
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        std::string TitleText;
        std::string BodyText;
        std::string FooterText;
    };
    OrvanEngine::Ref<OrvanEngine::UI::Text> BodyLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FooterLabel;

    int32_t MenuId() const override { return 59; }
    // Without parameters the body is empty; a record of another type is the invalid-cast error.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnCloseClicked();
};

// The player record's shown text under a fixed title, with the window's close control hidden.
class PlayerTextContent : public MenuBase
{
public:
    static constexpr const char* kTitle = "NOTICE";
    static constexpr const char* kEmptyTextError = "Player text: the player record has no text to show";
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::GameObject> Holder;

    int32_t MenuId() const override { return 34; }
    // An empty text is logged and shown empty.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void Refresh();
    // With the window's close control hidden, the back key leaves the text shown too.
    bool OnBackPressed() override { return true; }
    void OnCloseClicked();
};

class MessageChoiceMenu : public ChoiceMenuBase
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> MessageText;
    OrvanEngine::Ref<OrvanEngine::UI::Button> RefA;
    OrvanEngine::Ref<OrvanEngine::UI::Button> RefB;

    void SetMessage(const std::string& text);
    const OrvanEngine::Ref<OrvanEngine::UI::Button>& get_RefA() const { return RefA; }
    const OrvanEngine::Ref<OrvanEngine::UI::Button>& get_RefB() const { return RefB; }
};

class ListChoiceMenu : public MessageChoiceMenu
{
public:
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Button>> Choices;
    OrvanEngine::Ref<OrvanEngine::UI::Button> RefC;
    OrvanEngine::Ref<OrvanEngine::UI::Button> RefD;

    int32_t MenuId() const override { return 79; }
    int32_t get_ChoiceCount() const { return static_cast<int32_t>(Choices.size()); }
    const OrvanEngine::Ref<OrvanEngine::UI::Button>& GetChoice(int32_t index) const;
    void MarkKey(const std::string& key) { m_Marked[key] = true; }
    bool IsMarked(const std::string& key) const;
    // The view of the element registered under the key; none for an unknown key.
    OrvanEngine::Ref<OrvanEngine::GameObject> GetElementView(const std::string& key) const;
    void AddElement(const std::string& key, OrvanEngine::Ref<OrvanEngine::GameObject> view) { m_Elements[key] = std::move(view); }

private:
    std::map<std::string, OrvanEngine::Ref<OrvanEngine::GameObject>> m_Elements;
    std::map<std::string, bool> m_Marked;
};

class CountChoiceMenu : public ChoiceMenuBase
{
public:
    static constexpr const char* kFirstCountKey = "choice.count.first";
    static constexpr const char* kSecondCountKey = "choice.count.second";
    static constexpr const char* kFirstModeKey = "choice.mode.first";
    static constexpr const char* kSecondModeKey = "choice.mode.second";
    static constexpr const char* kCountPlaceholder = "$count$";

    OrvanEngine::Ref<OrvanEngine::GameObject> OptionalPart;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FirstCountText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SecondCountText;
    OrvanEngine::Ref<OrvanEngine::GameObject> PairA;
    OrvanEngine::Ref<OrvanEngine::GameObject> PairB;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ModeText;

    int32_t MenuId() const override { return 81; }
    void SetOptionalVisible(bool visible);
    // Counts come zero-based and show one-based.
    void SetFirstCount(int32_t n);
    void SetPairVisible(bool visible);
    void SetSecondCount(int32_t n);
    void SetMode(bool first);
    static std::string CountText(const char* key, int32_t n);
};
} // namespace Game

#pragma once
// Window 31, shown while a floor loads: a message line, one gameplay tip per
// opening (taken in turn; the player keeps the index of the next one, so the
// tips go on across runs) with the player's and the hero's record figures in
// it, and a progress bar the floor load drives.
#include <cstdint>
#include <string>

#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Sprite.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class LevelProgressBar : public PopupFrame
{
public:
    static constexpr const char* kCaptionKey = "loading.caption";
    static constexpr const char* kTitleKey = "loading.title";
    static constexpr const char* kFlagMessageKey = "loading.flag";
    static constexpr const char* kNoTipError = "Loading window: there is no tip at index ";
    static constexpr float kProgressSeconds = 0.4f;

    // What one opening shows: the flag message, a message of its own, or neither.
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        bool Flag = false;
        std::string MessageText;
    };

    // The tip shown at an opening and the index kept for the next one.
    struct TipTurn
    {
        int32_t shown;   // -1: the list is empty
        int32_t next;
    };

    OrvanEngine::Ref<OrvanEngine::GameObject> PlainA;
    OrvanEngine::Ref<OrvanEngine::GameObject> PlainB;
    OrvanEngine::Ref<OrvanEngine::GameObject> PlainC;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CaptionA;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CaptionB;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TipText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> MessageText;
    OrvanEngine::Ref<OrvanEngine::GameObject> MessageGroup;
    // The message line's icon: the flag's sprite with the flag set, else the message's.
    OrvanEngine::Ref<OrvanEngine::UI::Image> MessageIcon;
    OrvanEngine::Ref<OrvanEngine::Sprite> FlagIconSprite;
    OrvanEngine::Ref<OrvanEngine::Sprite> MessageIconSprite;
    OrvanEngine::Ref<AnimatedSlider> ProgressBar;

    LevelProgressBar() { Id = 31; }
    // The stored index clamped into the list, then the one after it (wrapping).
    static TipTurn TurnTip(int32_t stored, int32_t count);

    // No content: the window is its own view.
    OrvanEngine::Enumerator PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    // The message, the plain-state objects, the tip (moving the player's index on) and the bar at 0.
    void Fill(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters);
    // The bar eases to the value; the floor load's progress callback.
    void SetProgress(float value);
    const std::string& get_Tip() const { return m_Tip; }
    float get_LastProgress() const { return m_LastProgress; }

protected:
    void OnFrameAwake() override;

private:
    std::string m_Tip;
    float m_LastProgress = 0.0f;
};
} // namespace Game

#pragma once
// The store's two contents in window 28. Content 27 buys one store pack through
// the purchase service: it opens in its processing state, starts the purchase
// once shown (or, with purchases pending at the store, completes those instead),
// closes on success and shows the failure text with an OK button on failure.
// Content 28 tells how many store purchases are pending and has the store
// complete them when the player confirms.
#include <cstdint>
#include <functional>
#include <string>

#include "Game/Config/ContentDefinitions.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class WindowFrame;

class ShopEntryMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 27;
    static constexpr int32_t kWindow = 28;
    static constexpr const char* kProcessingKey = "shop.store.processing";
    static constexpr const char* kPendingKey = "shop.store.pending";
    static constexpr const char* kFailureKey = "shop.store.failed";
    static constexpr const char* kOkKey = "shop.store.ok";
    using CompletedCallback = std::function<void(const ContentDefinition*, int32_t code)>;

    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        const ContentDefinition* Entry = nullptr;
        int32_t Placement = 0;
        CompletedCallback OnCompleted;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> Message;
    OrvanEngine::Ref<OrvanEngine::UI::Text> OkLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> OkButton;
    OrvanEngine::Ref<OrvanEngine::GameObject> Processing;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void CloseWhenFree();
    void OnPurchaseResult(int32_t code);
    void OnPendingResult(int32_t code);
    bool get_ShowsFailure() const { return m_Failed; }

private:
    WindowFrame* Host() const;
    void StartPurchase();
    void ShowFailure();
    void StartClose();
    OrvanEngine::Enumerator CloseRoutine();
    const ContentDefinition* m_Entry = nullptr;
    int32_t m_Placement = 0;
    CompletedCallback m_OnCompleted;
    bool m_Failed = false;
};

class PurchaseConfirmMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 28;
    static constexpr const char* kTitleKey = "shop.store.confirm";
    static constexpr const char* kCountKey = "shop.store.count";

    OrvanEngine::Ref<OrvanEngine::UI::Text> Message;
    OrvanEngine::Ref<OrvanEngine::UI::Text> OkLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> OkButton;
    OrvanEngine::Ref<OrvanEngine::GameObject> Processing;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void StartCompletePending();
    void OnResult(int32_t code);

private:
    WindowFrame* Host() const;
};
} // namespace Game

#pragma once
// A developer's panel that sends each kind of web action with fixed test
// values and logs every data answer. All state is static; nothing in the game
// calls it.
#include <cstdint>
#include <string>

#include "Game/Base/Json.h"
#include "Game/Utilities/Web/WebActionClient.h"

namespace Game
{
struct WebActionTestRecord
{
    std::string name;
    int32_t number = 0;
    float amount = 0.0f;
    std::string note;
    static void Describe(JsonFields<WebActionTestRecord>& f)
    {
        f("name", &WebActionTestRecord::name);
        f("number", &WebActionTestRecord::number);
        f("amount", &WebActionTestRecord::amount);
        f("note", &WebActionTestRecord::note);
    }
};

class WebActionTestPanel
{
public:
    static inline WebActionTestRecord testRecord{"Probe", 99, 98.6f, "from the test panel"};
    static inline std::string subject = "panel-probe";

    static void Subscribe();
    static void Unsubscribe();
    // From an immediate-mode GUI pass: six buttons, one per action.
    static void DrawGui();
    static void OnData(int32_t kind, const OrvanEngine::Ref<WebActionClient::TextList>& keys,
                       const OrvanEngine::Ref<WebActionClient::TextList>& values);
};
} // namespace Game

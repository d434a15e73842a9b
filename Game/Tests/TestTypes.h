#pragma once
// Enums, records and script classes the game tests share.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Base/Delegate.h"
#include "Game/Base/Enum.h"
#include "Game/Base/Json.h"
#include "Game/Generic/MemberChecks.h"
#include "Game/Generic/SmallHelpers.h"
#include "Game/Generic/UiGenerics.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::test
{
#define GAME_TEST_COLOR(X) X(Red, 0) X(Green, 1) X(Blue, 2)
GAME_ENUM(Color, "Game.Test.Color", false, GAME_TEST_COLOR)

#define GAME_TEST_SHAPE(X) X(Circle, 1) X(Square, 2) X(Last, -1)
GAME_ENUM(Shape, "Game.Test.Shape", false, GAME_TEST_SHAPE)

#define GAME_TEST_FLAGS(X) X(None, 0) X(A, 1) X(B, 2) X(C, 4) X(AB, 3)
GAME_ENUM(Flags, "Game.Test.Flags", true, GAME_TEST_FLAGS)

struct Outer
{
#define GAME_TEST_INNER(X) X(First, 0) X(Second, 1)
    GAME_NESTED_ENUM(Inner, "Game.Test.Outer+Inner", false, GAME_TEST_INNER)
};

struct JsonTestItem
{
    std::string id;
    int32_t level = 1;
    static void Describe(JsonFields<JsonTestItem>& f) { f("id", &JsonTestItem::id)("level", &JsonTestItem::level); }
};

// Records what reaches it; OnBoom raises the error its text names.
class Listener : public OrvanEngine::MonoBehaviour
{
public:
    static std::vector<std::string>& Heard();
    void OnEvent(int32_t value);
    void OnBoom();
    void Update();
    // Which error OnBoom, the coroutine and the event handler raise.
    static inline std::string s_Kind;
    OrvanEngine::Enumerator Routine();
    static inline int s_Updates = 0;
    // Raised by Update when set; a handler may raise an error.
    static inline bool s_RaiseInUpdate = false;
    static Event<int32_t>& UpdateEvent();
};

// A single-instance behaviour.
class Solo : public SingletonBehaviour<Solo>
{
};

// A canvas menu as menu creation sees it.
class Menu : public OrvanEngine::MonoBehaviour, public ICanvasMenu
{
public:
    bool canvasEnabled = true;
    std::vector<int32_t> configured;
    void SetCanvasEnabled(bool enabled) override { canvasEnabled = enabled; }
    void Configure(const std::vector<int32_t>& values, const OrvanEngine::Ref<OrvanEngine::ScriptObject>&) override { configured = values; }
};
class OtherMenu : public OrvanEngine::MonoBehaviour
{
};

// The framework's check component as the check factories see it.
class CheckHost : public OrvanEngine::MonoBehaviour
{
public:
    int32_t events = 0;
    OrvanEngine::Ref<MemberCheck> check;
    std::string creationFile;
    int32_t creationLine = -1;
    void SetCheck(const OrvanEngine::Ref<MemberCheck>& c)
    {
        check = c;
        c->target = get_gameObject();
    }
};

void RegisterGameTestClasses();
// Raises the error of that kind ("NullReference", "KeyNotFound", ...).
[[noreturn]] void RaiseKind(const std::string& kind);
} // namespace Game::test

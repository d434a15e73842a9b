// Choice dialogs' own events, and the immediate message whose routine performs
// its effect on the first step only.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Game/Events/ChoiceMenu.h"
#include "Game/Events/ImmediateMessage.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// Steps message routines by hand and raises a dialog's events directly, without a scheduler or a
// real menu. The message subclass counts its effect and the listener stores what it receives, so
// both tests compare totals and sequences. The two helpers share nothing, and the tests are
// independent of each other.
class CountingMessage final : public ImmediateMessage
{
public:
    int applied = 0;
    void Apply() override { ++applied; }
};

struct Opener
{
    std::vector<AnyObject> chosen;
    void Chose(AnyObject o) { chosen.push_back(o); }
};
} // namespace

TEST(ImmediateMessages, TheEffectRunsOnceOnTheFirstStep)
{
    auto message = OrvanEngine::New<CountingMessage>();
    OrvanEngine::Ref<OrvanEngine::ScriptObject> routine = message->Run();
    auto* steps = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    ASSERT_NE(steps, nullptr);
    // The step that performs the effect already returns false, so false does not mean nothing
    // happened. The second call shows that a finished routine can be stepped again without harm.
    EXPECT_FALSE(steps->MoveNext());
    EXPECT_FALSE(steps->MoveNext());
    EXPECT_EQ(message->applied, 1);
    EXPECT_FALSE(steps->get_Current());
    EXPECT_THROW(steps->Reset(), OrvanEngine::NotSupportedException);

    // Disposed before its first step: no effect.
    OrvanEngine::Ref<OrvanEngine::ScriptObject> disposed = message->Run();
    // Both routines come from the same message, so the total staying at 1 shows that the disposed
    // one added nothing.
    dynamic_cast<OrvanEngine::IDisposable*>(disposed.Get())->Dispose();
    EXPECT_FALSE(dynamic_cast<OrvanEngine::IEnumerator*>(disposed.Get())->MoveNext());
    EXPECT_EQ(message->applied, 1);

    // A routine without a message can be built; the error comes with the first step.
    ImmediateMessageRoutine orphan{OrvanEngine::Ref<ImmediateMessage>()};
    EXPECT_THROW(orphan.MoveNext(), OrvanEngine::NullReferenceException);
}

struct ChoiceMenus : GameWorld
{
};

TEST_F(ChoiceMenus, ADialogOpenedTwiceCallsItsListenerOncePerRaise)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Choice");
    OrvanEngine::Ref<ChoiceMenuBase> dialog = go->AddComponent<ChoiceMenuBase>();
    IChoiceMenu& menu = *dialog;
    Opener opener;
    int value = 0;
    // The address serves as an opaque token, compared by identity and not read through.
    const AnyObject choice = reinterpret_cast<AnyObject>(&value);
    for (int opening = 0; opening < 2; ++opening)
    {
        menu.add_FirstEvent(ChoiceFirstEventHandler::BindRaw<&Opener::Chose>(&opener));
        dialog->RaiseFirstEvent(choice);
        dialog->RaiseFirstEvent(nullptr);   // passed on unchanged, also null
        // Removal uses a newly bound handler, so it must match by target and method. If it failed,
        // the second opening would deliver twice and the list would hold six entries instead of
        // four.
        menu.remove_FirstEvent(ChoiceFirstEventHandler::BindRaw<&Opener::Chose>(&opener));
    }
    EXPECT_EQ(opener.chosen, (std::vector<AnyObject>{choice, nullptr, choice, nullptr}));
    dialog->RaiseFirstEvent(choice);
    EXPECT_EQ(opener.chosen.size(), 4u) << "unsubscribed on closing";

    dialog->RaiseSecondEvent();   // no listener: nothing
    std::vector<std::string> calls;
    menu.add_ThirdEvent(ChoiceThirdEventHandler::Lambda([&] { calls.push_back("first"); }));
    menu.add_ThirdEvent(ChoiceThirdEventHandler::Lambda([]() -> void { throw std::runtime_error("listener failed"); }));
    menu.add_ThirdEvent(ChoiceThirdEventHandler::Lambda([&] { calls.push_back("later"); }));
    // Listeners run in the order they were added, and an exception leaves the raise at once, so
    // "later" is not reached.
    EXPECT_THROW(dialog->RaiseThirdEvent(), std::runtime_error);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    static_assert(!std::is_same_v<ChoiceSecondEventHandler, ChoiceThirdEventHandler>);
    OrvanEngine::Object::DestroyImmediate(go);
}
} // namespace Game::test

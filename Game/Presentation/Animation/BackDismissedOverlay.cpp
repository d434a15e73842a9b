/*
 * Closes an overlay through the input controller's back handlers. Start caches the animator and
 * the exit state's hash, fills the label and pushes a handler; that handler leads to OnBack, which
 * compares the animator's current state with the hash and either cross-fades to the exit state or
 * pops the handler and destroys the object.
 */
#include "Game/Presentation/Animation/BackDismissedOverlay.h"

#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Presentation/Animation/AnimatorStateStep.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
void BackDismissedOverlay::Start()
{
    animator = GetComponent<OrvanEngine::Animator>();
    // The animator's name hash, through the one hasher the state steps use.
    exitHash = AnimatorStateStep::StateHasher()(exitStateName == nullptr ? std::string() : exitStateName->ToUTF8());
    if (label != nullptr)
        label->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(kLabelKey))));
    Ui::InputController* input = Ui::ServiceRegistry::get_Input();
    if (input == nullptr)
        return;
    // Held weakly: an overlay destroyed some other way leaves a handler that only takes itself off.
    const OrvanEngine::WeakRef<BackDismissedOverlay> weak(OrvanEngine::RefTo(this));
    input->PushBackHandler([weak] {
        if (const OrvanEngine::Ref<BackDismissedOverlay> self = weak.Lock())
            self->OnBack();
        else if (Ui::InputController* in = Ui::ServiceRegistry::get_Input())
            in->PopBackHandler();
    });
    // Set only once a handler is really pushed: Start returns earlier when there is no input
    // controller, and OnBack then pops nothing that belongs to someone else.
    m_Pushed = true;
}

void BackDismissedOverlay::OnBack()
{
    if (animator == nullptr)
        return;
    if (animator->GetCurrentAnimatorStateInfo(0).get_shortNameHash() == exitHash)
    {
        Log("BackDismissedOverlay: back closes " + get_gameObject()->get_name()->ToUTF8());
        if (m_Pushed)
            if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
                input->PopBackHandler();
        m_Pushed = false;
        OrvanEngine::Object::Destroy(get_gameObject());
        return;
    }
    Log("BackDismissedOverlay: back sends " + get_gameObject()->get_name()->ToUTF8() + " to its exit state");
    // Plays on layer 0, the layer the test above reads, so a later back can find the exit state
    // there.
    animator->CrossFade(exitHash, 0.0f, 0, 0.0f);
}
} // namespace Game

// The minimal screen-element finder: the player of the game model, the HUD's
// elements by id, and the highlight and pointer as log lines. The tutorial
// runner's finder replaces it through TutorialFinder::Current.
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Menus/TutorialMessages/TutorialSeams.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
// Knows two screen elements, both HUD buttons, and draws nothing: highlighting and pointing end up
// in the log. Its single piece of state is the transform highlighted last.
class MinimalFinder final : public ITutorialFinder
{
public:
    Player* GetPlayer() override { return TutorialPlayerRecord(); }

    OrvanEngine::Ref<OrvanEngine::Transform> FindElement(HudElement element, bool optional) override
    {
        const OrvanEngine::Ref<Hud::HudController> hud = Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).As<Hud::HudController>();
        OrvanEngine::Ref<OrvanEngine::Transform> found;
        if (hud)
            switch (element)
            {
            case HudElement::SideButtonC:
                if (hud->MenuButton)
                    found = hud->MenuButton->get_transform();
                break;
            case HudElement::SideButtonE:
                if (hud->ShopButton)
                    found = hud->ShopButton->get_transform();
                break;
            default:
                break;
            }
        // A required element throws in each of the three cases that leave found empty: no HUD is
        // registered, the HUD lacks that button, or the id has no case above. An optional one
        // comes back as a null ref, which the caller has to check.
        if (!found && !optional)
            ThrowArgument("Tutorial: no screen element " + EnumText(element));
        return found;
    }

    void Highlight(const OrvanEngine::Ref<OrvanEngine::Transform>& target) override
    {
        // Stored even when null, so highlighting nothing also forgets the earlier target.
        m_Highlighted = target;
        Log("Tutorial: highlight " + (target ? target->get_gameObject()->get_name()->ToUTF8() : std::string("nothing")));
    }

    void PointAt(bool show, OrvanEngine::Vector3 position) override
    {
        Log(std::string("Tutorial: pointer ") + (show ? "at " + std::to_string(position.x) + " " + std::to_string(position.y) : std::string("hidden")));
    }

    void ClearHighlight() override
    {
        // Logs just when something was highlighted, so clearing again on each floor entry adds no
        // lines.
        if (m_Highlighted)
            Log("Tutorial: highlight cleared");
        m_Highlighted = nullptr;
    }

private:
    OrvanEngine::Ref<OrvanEngine::Transform> m_Highlighted;
};
} // namespace

std::shared_ptr<ITutorialFinder>& TutorialFinder::Current()
{
    // Built on the first call and never deleted, so the reference stays valid through program
    // exit. Assigning through it swaps the finder for later callers.
    static auto* finder = new std::shared_ptr<ITutorialFinder>(std::make_shared<MinimalFinder>());
    return *finder;
}
} // namespace Game

#include "Game/Presentation/RendererHelpersSample.h"

#include <cstdio>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Presentation/Effects/RendererHelpers.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
template <class T>
OrvanEngine::Ref<T> Find(const char* name)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::GameObject::Find(name);
    return go == nullptr ? nullptr : go->GetComponent<T>();
}
} // namespace

void RendererHelpersSample::Awake()
{
    // Run without the app's start-up, the sample brings what the overlay reaches.
    if (!Core::ServiceRegistry::get_Localizer())
        Core::ServiceRegistry::set_Localizer(std::make_shared<TextLocalizer>());
    if (Ui::ServiceRegistry::get_Input() == nullptr)
    {
        Ui::ServiceRegistry::set_Input(Ui::InputController::MakeMenuInput(get_transform()));
        m_OwnInput = true;
    }
}

void RendererHelpersSample::Update()
{
    ++m_Frame;
    if (m_Frame == 2 || m_Frame == kRecolourFrame)
        if (const OrvanEngine::Ref<ParticleColorTint> tint = Find<ParticleColorTint>("Stream"))
        {
            // At first the tint reads its colour back from the stream; later a value driver's colour
            // reaches the stream while the tint's own stays.
            OrvanEngine::Color stream;
            if (m_Frame == 2)
                stream = tint->ReadColor();
            else
            {
                tint->ApplyColorValue(OrvanEngine::BoxValue(OrvanEngine::Color(0, 0, 1, 1)));
                const OrvanEngine::Ref<OrvanEngine::ParticleSystem> system = Find<OrvanEngine::ParticleSystem>("Stream");
                stream = system == nullptr ? OrvanEngine::Color() : system->get_startColor();
            }
            const OrvanEngine::Color own = tint->color;
            char text[160];
            std::snprintf(text, sizeof text, "RendererHelpersSample: frame %d, stream start colour %.2f %.2f %.2f, the tint's own %.2f %.2f %.2f", int(m_Frame),
                          double(stream.r), double(stream.g), double(stream.b), double(own.r), double(own.g), double(own.b));
            Log(text);
        }
    // Something else moves the front quad's order; its setter puts it back after the frame's updates.
    const OrvanEngine::Ref<OrvanEngine::Renderer> front = Find<OrvanEngine::Renderer>("Front");
    if (front == nullptr)
        return;
    if (m_Frame == kMoveFrame)
    {
        front->set_sortingOrder(kMovedOrder);
        Log("RendererHelpersSample: front order moved to " + std::to_string(front->get_sortingOrder()));
    }
    else if (m_Frame == kMoveFrame + 1)
        Log("RendererHelpersSample: front order a frame later " + std::to_string(front->get_sortingOrder()));
}

void RendererHelpersSample::OnDestroy()
{
    if (m_OwnInput)
        Ui::ServiceRegistry::set_Input(nullptr);
}
} // namespace Game

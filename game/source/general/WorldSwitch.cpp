/*
 * Opens a world directly or behind a loading screen. In the second case LoadWorld leaves a handler
 * on the world manager's added event and opens the loading screen, whose arrival runs the handler
 * and starts the real load.
 */
#include "general/WorldSwitch.h"

#include "core/application/Application.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldManager.h"
#include "core/ecs/WorldServices.h"
#include "core/platform/rendering/RenderContext.h"

void WorldSwitch::LoadWorld(World* pWorld, std::string sPath, bool bAsync, bool bLoadingScreen)
{
    if (!pWorld)
        return;
    WorldServices* pServices = pWorld->GetServices();
    if (sPath.empty())
        if (auto* pApplication = dynamic_cast<Application*>(pServices))
            pApplication->RequestQuit();
    if (bLoadingScreen)
    {
        // Subscribed before sPath is overwritten: the lambda's copy keeps the target.
        pServices->GetWorldManager().OnWorldAdded.Subscribe(Delegate<World*>(
            [pWorld, sPath](World* pAdded) { OpenAfterLoadingScreen(pWorld, pAdded, sPath); }, pWorld));
        sPath = kLoadingScreenPath;
    }
    if (bAsync)
        pWorld->OpenWorldAsync(sPath, true);
    else
        pWorld->OpenWorld(sPath, true);
}

void WorldSwitch::OpenAfterLoadingScreen(const World* pCaller, World* pAdded, const std::string& sPath)
{
    // The caller is gone by now: its address only names the subscriptions it owns.
    Event<World*>& added = pAdded->GetServices()->GetWorldManager().OnWorldAdded;
    // Left subscribed, the handler would run again when the target itself is added.
    for (size_t count = added.GetSubscriberCount(); count > 0; --count)
        added.Unsubscribe(pCaller);
    if (RenderContext* pRender = pAdded->GetServices()->GetRenderContext())
        pRender->SetFade(1.0f);
    pAdded->OpenWorldAsync(sPath, true);
}

#include "core/ecs/WorldManager.h"
#include "core/platform/input/InputBindingRecords.h"

bool InputActionCallback::MayFire() const
{
    // The world is only compared, never reached: it may have been freed since the binding.
    if (!m_pOwner || !m_pWorld)
        return true;
    return m_pOwner->GetCurrentWorld() == m_pWorld;
}

/*
 * Creates a command allocator with its Vulkan pool, writing the caller's pointer only after both
 * steps have succeeded, so a failure leaves it untouched.
 */
#include "standins/d3d12/internal/AllocatorImpl.h"

namespace dx::vk
{
Result DeviceImpl::CreateCommandAllocator(CommandListType type, CommandAllocator** ppAllocator)
{
    if (!ppAllocator)
        return kInvalidArg;
    AllocatorImpl* pAllocator = new AllocatorImpl(this, type);
    const Result result = pAllocator->Initialize();
    if (Failed(result))
    {
        pAllocator->Release();
        return result;
    }
    *ppAllocator = pAllocator;
    return kOk;
}
} // namespace dx::vk

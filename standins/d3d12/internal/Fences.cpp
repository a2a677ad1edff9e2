/*
 * Builds a fence with a 64-bit value out of plain Vulkan fences, which only know signalled or not.
 * Each queued GPU signal is a Vulkan fence paired with a value; polling retires finished pairs
 * from the front, raises the completed value and recycles the fence. The CPU can also set the
 * value directly. One mutex per fence guards the value, the pending queue and the free list.
 */
#include "standins/d3d12/internal/Vulkan.h"

namespace dx::vk
{
// ---------------------------------------------------------------------------------------------------
// Fences and wait events
// ---------------------------------------------------------------------------------------------------
namespace
{
// Holds only a fence and a value; the blocking happens in the thread that calls Wait. An event
// that was never armed returns at once.
class WaitEventImpl final : public WaitEvent
{
public:
    void Arm(FenceImpl* pFence, uint64_t value)
    {
        std::lock_guard lock(m_Mutex);
        m_pFence = Ref<FenceImpl>(pFence);
        m_uiValue = value;
    }
    void Wait() override
    {
        Ref<FenceImpl> pFence;
        uint64_t value = 0;
        {
            std::lock_guard lock(m_Mutex);
            // The pair is taken out under the lock, but the wait runs outside it, so Arm is not
            // blocked meanwhile. The local reference keeps the fence alive.
            pFence = std::move(m_pFence);
            value = m_uiValue;
        }
        if (pFence)
            pFence->WaitForValue(value);
    }

private:
    std::mutex m_Mutex;
    Ref<FenceImpl> m_pFence;
    uint64_t m_uiValue = 0;
};
} // namespace

FenceImpl::FenceImpl(DeviceImpl* pDevice, uint64_t initialValue)
    : m_pDeviceRef(pDevice), m_pDevice(pDevice), m_uiCompleted(initialValue)
{
}

FenceImpl::~FenceImpl()
{
    VkDevice device = m_pDevice->Get();
    for (const Pending& pending : m_Pending)
    {
        // Vulkan forbids destroying a fence that a queue submission still uses.
        vkWaitForFences(device, 1, &pending.m_Fence, VK_TRUE, UINT64_MAX);
        vkDestroyFence(device, pending.m_Fence, nullptr);
    }
    for (VkFence fence : m_vFreeFences)
        vkDestroyFence(device, fence, nullptr);
}

// The caller must hold m_Mutex. Only the front is tested, so values complete in queue order.
// Fences are reset before entering the free list, which lets TakeVkFence hand them out
// unsignalled.
void FenceImpl::PollLocked()
{
    while (!m_Pending.empty() && vkGetFenceStatus(m_pDevice->Get(), m_Pending.front().m_Fence) == VK_SUCCESS)
    {
        m_uiCompleted = m_Pending.front().m_uiValue;
        VkFence fence = m_Pending.front().m_Fence;
        vkResetFences(m_pDevice->Get(), 1, &fence);
        m_vFreeFences.push_back(fence);
        m_Pending.pop_front();
    }
}

uint64_t FenceImpl::GetCompletedValue()
{
    std::lock_guard lock(m_Mutex);
    PollLocked();
    return m_uiCompleted;
}

Result FenceImpl::SetEventOnCompletion(uint64_t value, WaitEvent* pEvent)
{
    // Without an event the call itself blocks until the value is reached.
    if (!pEvent)
    {
        WaitForValue(value);
        return kOk;
    }
    static_cast<WaitEventImpl*>(pEvent)->Arm(this, value);
    return kOk;
}

Result FenceImpl::Signal(uint64_t value)
{
    {
        std::lock_guard lock(m_Mutex);
        // Retires finished GPU signals first, or the next poll would overwrite the new value with
        // theirs.
        PollLocked();
        m_uiCompleted = value;
    }
    m_Signalled.notify_all();
    return kOk;
}

void FenceImpl::AddPendingSignal(VkFence fence, uint64_t value)
{
    std::lock_guard lock(m_Mutex);
    m_Pending.push_back({fence, value});
}

// True if the value is reached already or a queued signal will reach it.
bool FenceImpl::IsValueQueued(uint64_t value)
{
    std::lock_guard lock(m_Mutex);
    PollLocked();
    if (m_uiCompleted >= value)
        return true;
    return std::any_of(m_Pending.begin(), m_Pending.end(), [value](const Pending& p) { return p.m_uiValue >= value; });
}

VkFence FenceImpl::TakeVkFence()
{
    std::lock_guard lock(m_Mutex);
    if (!m_vFreeFences.empty())
    {
        VkFence fence = m_vFreeFences.back();
        m_vFreeFences.pop_back();
        return fence;
    }
    VkFenceCreateInfo info{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    VkFence fence = VK_NULL_HANDLE;
    vkCreateFence(m_pDevice->Get(), &info, nullptr, &fence);
    return fence;
}

// Waits for the oldest signal and polls again. With 5, 6 and 7 pending, a wait for 6 sleeps on 5,
// then on 6, and returns. A lost device also ends the wait.
void FenceImpl::WaitForValue(uint64_t value)
{
    std::unique_lock lock(m_Mutex);
    for (;;)
    {
        PollLocked();
        if (m_uiCompleted >= value)
            return;
        if (m_Pending.empty())
        {
            // Only a CPU signal can raise the value now.
            m_Signalled.wait(lock);
            continue;
        }
        VkFence fence = m_Pending.front().m_Fence;
        lock.unlock();
        if (vkWaitForFences(m_pDevice->Get(), 1, &fence, VK_TRUE, UINT64_MAX) == VK_ERROR_DEVICE_LOST)
        {
            m_pDevice->MarkLost();
            return;
        }
        lock.lock();
    }
}

Result DeviceImpl::CreateFence(uint64_t initialValue, Fence** ppFence)
{
    if (!ppFence)
        return kInvalidArg;
    *ppFence = new FenceImpl(this, initialValue);
    return kOk;
}
} // namespace dx::vk

namespace dx
{
WaitEvent* CreateWaitEvent() { return new (std::nothrow) vk::WaitEventImpl(); }
void CloseWaitEvent(WaitEvent* pEvent) { delete pEvent; }
} // namespace dx

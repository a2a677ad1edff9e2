/*
 * Records Direct3D-style command lists into Vulkan command buffers, submits them to one device
 * queue and tracks completion with fences. Most state setters only store values; a draw turns them
 * into a new descriptor set, an open rendering pass and bound buffers. Copies, clears and barriers
 * close that pass first and end with a full barrier. The allocator behind a list supplies its
 * memory and keeps what the commands use alive, so it may be reset only after the GPU is done. The
 * order is reset, record, close, execute, then signal a fence and wait for it.
 */
#include <algorithm>
#include <cstring>

#include "standins/d3d12/internal/Vulkan.h"

namespace dx::vk
{
// ---------------------------------------------------------------------------------------------------
// Fences and wait events
// ---------------------------------------------------------------------------------------------------
namespace
{
// Stores a fence and a value, and does the blocking when Wait is called; nothing runs in the
// background.
class WaitEventImpl final : public WaitEvent
{
public:
    // Replaces an earlier fence and value, so an event stands for its latest arming only.
    void Arm(FenceImpl* pFence, uint64_t value)
    {
        std::lock_guard lock(m_Mutex);
        m_pFence = Ref<FenceImpl>(pFence);
        m_uiValue = value;
    }
    // Returns at once when nothing is armed.
    void Wait() override
    {
        Ref<FenceImpl> pFence;
        uint64_t value = 0;
        {
            // The lock covers just the hand-over. Holding it through the wait would block an Arm
            // from another thread for as long as the GPU takes, while the local reference keeps
            // the fence alive.
            std::lock_guard lock(m_Mutex);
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

// The initial value counts as reached, so waiting for it or for anything lower returns at once.
FenceImpl::FenceImpl(DeviceImpl* pDevice, uint64_t initialValue)
    : m_pDeviceRef(pDevice), m_pDevice(pDevice), m_uiCompleted(initialValue)
{
}

// Fences still pending are waited for, since Vulkan forbids destroying one that a queue submission
// is using.
FenceImpl::~FenceImpl()
{
    VkDevice device = m_pDevice->Get();
    for (const Pending& pending : m_Pending)
    {
        vkWaitForFences(device, 1, &pending.m_Fence, VK_TRUE, UINT64_MAX);
        vkDestroyFence(device, pending.m_Fence, nullptr);
    }
    for (VkFence fence : m_vFreeFences)
        vkDestroyFence(device, fence, nullptr);
}

// Moves finished GPU signals into m_uiCompleted; the caller must hold m_Mutex. With 5, 6 and 7
// pending and the first two done, the value becomes 6 and two fences become free for reuse.
void FenceImpl::PollLocked()
{
    // Stops at the first unfinished fence, so the queue must be in submission order. A lost device
    // ends the loop as well, because its status is not success.
    while (!m_Pending.empty() && vkGetFenceStatus(m_pDevice->Get(), m_Pending.front().m_Fence) == VK_SUCCESS)
    {
        m_uiCompleted = m_Pending.front().m_uiValue;
        VkFence fence = m_Pending.front().m_Fence;
        // A fence must be unsignalled when it is submitted again, hence the reset before it joins
        // the free list.
        vkResetFences(m_pDevice->Get(), 1, &fence);
        m_vFreeFences.push_back(fence);
        m_Pending.pop_front();
    }
}

// Polls first: completion is noticed only when somebody asks, as no thread watches the GPU.
uint64_t FenceImpl::GetCompletedValue()
{
    std::lock_guard lock(m_Mutex);
    PollLocked();
    return m_uiCompleted;
}

// Without an event the call itself blocks; with one it returns immediately and the event's Wait
// does the blocking.
Result FenceImpl::SetEventOnCompletion(uint64_t value, WaitEvent* pEvent)
{
    if (!pEvent)
    {
        WaitForValue(value);
        return kOk;
    }
    // The cast is unchecked, so the event has to come from CreateWaitEvent.
    static_cast<WaitEventImpl*>(pEvent)->Arm(this, value);
    return kOk;
}

// Sets the value from the CPU side and wakes threads that wait while no GPU signal is pending.
Result FenceImpl::Signal(uint64_t value)
{
    {
        std::lock_guard lock(m_Mutex);
        // Retires finished GPU signals before the assignment; otherwise the next poll would
        // overwrite the new value with an older one.
        PollLocked();
        m_uiCompleted = value;
    }
    m_Signalled.notify_all();
    return kOk;
}

// Call in the order of submission, after the fence has been submitted; PollLocked looks at the
// front entry alone.
void FenceImpl::AddPendingSignal(VkFence fence, uint64_t value)
{
    std::lock_guard lock(m_Mutex);
    m_Pending.push_back({fence, value});
}

// Tells whether the value is reached or will be by work already submitted. With 4 completed and 5
// and 7 pending, 6 gives true and 8 gives false.
bool FenceImpl::IsValueQueued(uint64_t value)
{
    std::lock_guard lock(m_Mutex);
    PollLocked();
    if (m_uiCompleted >= value)
        return true;
    return std::any_of(m_Pending.begin(), m_Pending.end(), [value](const Pending& p) { return p.m_uiValue >= value; });
}

// Prefers a retired fence over creating one. The result is null when creation fails, which the
// queue reports as out of memory.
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

// Waits for pending signals one at a time from the oldest: with 2 completed, 3, 4 and 5 pending
// and 4 wanted, it waits for the fence of 3, then that of 4.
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
        // Released for the blocking wait, so that other threads can still poll, signal or add
        // pending values.
        lock.unlock();
        if (vkWaitForFences(m_pDevice->Get(), 1, &fence, VK_TRUE, UINT64_MAX) == VK_ERROR_DEVICE_LOST)
        {
            // After a device loss the value may never arrive, so the wait ends here instead of
            // looping for ever.
            m_pDevice->MarkLost();
            return;
        }
        lock.lock();
    }
}

// Null output pointers are the one case that is refused.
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
// Gives null instead of throwing when memory runs out.
WaitEvent* CreateWaitEvent() { return new (std::nothrow) vk::WaitEventImpl(); }
void CloseWaitEvent(WaitEvent* pEvent) { delete pEvent; }
} // namespace dx

namespace dx::vk
{
// ---------------------------------------------------------------------------------------------------
// Allocators
// ---------------------------------------------------------------------------------------------------
class AllocatorImpl final : public CommandAllocator
{
public:
    AllocatorImpl(DeviceImpl* pDevice, CommandListType type) : m_pDevice(pDevice), m_Type(type) {}
    // Freeing the pools also frees their sets and command buffers, so m_vCommands needs no loop of
    // its own.
    ~AllocatorImpl() override
    {
        VkDevice device = m_pDevice->Get();
        for (VkDescriptorPool pool : m_vPools)
            vkDestroyDescriptorPool(device, pool, nullptr);
        // The handle stays null when no pool was created, as after a failed Initialize.
        if (m_Pool)
            vkDestroyCommandPool(device, m_Pool, nullptr);
    }
    // Separate from the constructor so that a failure can be returned as a result code.
    Result Initialize()
    {
        VkCommandPoolCreateInfo info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        info.queueFamilyIndex = m_pDevice->GetQueueFamily();
        return ToResult(vkCreateCommandPool(m_pDevice->Get(), &info, nullptr, &m_Pool));
    }
    // Makes the allocator ready for a new batch. The GPU must have finished the old one: its
    // command buffers and sets become invalid, and the resources it used may be released.
    Result Reset() override
    {
        VkDevice device = m_pDevice->Get();
        const VkResult result = vkResetCommandPool(device, m_Pool, 0);
        // Returns the sets of each pool but keeps the pools themselves, which saves creating them
        // again for the next batch.
        for (VkDescriptorPool pool : m_vPools)
            vkResetDescriptorPool(device, pool, 0);
        // Rewinding the indexes is what makes the existing pools, buffers and scratch blocks
        // available again.
        m_uiPool = 0;
        m_uiNextCommands = 0;
        m_uiScratchBlock = 0;
        m_uiScratchOffset = 0;
        // Drops the references last, after the commands and sets that point at these objects have
        // been reset.
        m_vKeepResources.clear();
        m_vKeepViews.clear();
        m_vKeepObjects.clear();
        return ToResult(result);
    }

    // Resetting the pool returns every buffer it gave out to the initial state, so the buffers of the
    // previous batch are handed out again instead of growing the pool each time a list is reset.
    VkCommandBuffer AllocateCommandBuffer()
    {
        // Below the size there is a buffer left over from an earlier batch.
        if (m_uiNextCommands < m_vCommands.size())
            return m_vCommands[m_uiNextCommands++];
        VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        info.commandPool = m_Pool;
        info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        info.commandBufferCount = 1;
        VkCommandBuffer commands = VK_NULL_HANDLE;
        if (vkAllocateCommandBuffers(m_pDevice->Get(), &info, &commands) != VK_SUCCESS)
            return VK_NULL_HANDLE;
        m_vCommands.push_back(commands);
        ++m_uiNextCommands;
        return commands;
    }

    // Draws call this once each when their pipeline has a set layout. It returns a set from the
    // current pool, or null when creating a pool or allocating fails for a reason other than
    // exhaustion.
    VkDescriptorSet AllocateSet(VkDescriptorSetLayout layout)
    {
        for (;;)
        {
            // Needs a new pool: either there is none yet or the last one is used up.
            if (m_uiPool == m_vPools.size())
            {
                static const VkDescriptorPoolSize kSizes[] = {
                    {VK_DESCRIPTOR_TYPE_SAMPLER, 256},
                    {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1024},
                    {VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, 256},
                    {VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER, 1024},
                    {VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER, 256},
                    {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 256},
                    {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 256},
                };
                VkDescriptorPoolCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
                // The per-type counts above are shared by these 64 sets, so sets with many
                // descriptors exhaust a pool sooner.
                info.maxSets = 64;
                info.poolSizeCount = static_cast<uint32_t>(std::size(kSizes));
                info.pPoolSizes = kSizes;
                VkDescriptorPool pool = VK_NULL_HANDLE;
                if (vkCreateDescriptorPool(m_pDevice->Get(), &info, nullptr, &pool) != VK_SUCCESS)
                    return VK_NULL_HANDLE;
                m_vPools.push_back(pool);
            }
            VkDescriptorSetAllocateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
            info.descriptorPool = m_vPools[m_uiPool];
            info.descriptorSetCount = 1;
            info.pSetLayouts = &layout;
            VkDescriptorSet set = VK_NULL_HANDLE;
            const VkResult result = vkAllocateDescriptorSets(m_pDevice->Get(), &info, &set);
            if (result == VK_SUCCESS)
                return set;
            // Only these two errors mean that this pool is full; for others a new pool would not
            // help.
            if (result != VK_ERROR_OUT_OF_POOL_MEMORY && result != VK_ERROR_FRAGMENTED_POOL)
                return VK_NULL_HANDLE;
            // Once pool 0 can give no more, the loop retries with pool 1, which may exist from an
            // earlier batch.
            ++m_uiPool;
        }
    }

    // Copies root constants into upload memory that lives until the next Reset.
    bool AllocateScratch(const void* pData, uint32_t uiBytes, VkBuffer& buffer, uint64_t& uiOffset)
    {
        constexpr uint64_t kBlockBytes = 65536;
        // The offset goes into a uniform buffer descriptor, which Vulkan requires to be aligned to
        // this device limit.
        const uint64_t alignment = std::max<uint64_t>(m_pDevice->GetLimits().minUniformBufferOffsetAlignment, 16);
        // An entry has to fit in a single block.
        if (uiBytes > kBlockBytes)
            return false;
        // Rounds up to the next multiple: with alignment 64, offset 100 becomes 128.
        m_uiScratchOffset = (m_uiScratchOffset + alignment - 1) / alignment * alignment;
        // Moves on when the rest of the block is too small. With 65472 bytes used, 64 still fit
        // and 80 go to the next block; the remainder stays unused until Reset.
        if (m_uiScratchBlock < m_vScratch.size() && m_uiScratchOffset + uiBytes > kBlockBytes)
        {
            ++m_uiScratchBlock;
            m_uiScratchOffset = 0;
        }
        // Also true on the very first call, when the vector is empty.
        if (m_uiScratchBlock == m_vScratch.size())
        {
            HeapProperties heap;
            heap.m_Type = HeapType::Upload;
            ResourceImpl* pBlock = nullptr;
            if (Failed(ResourceImpl::Create(m_pDevice.Get(), heap, ResourceDesc::Buffer(kBlockBytes), &pBlock)))
                return false;
            Ref<ResourceImpl> pRef;
            pRef.Attach(pBlock);
            m_vScratch.push_back(pRef);
            m_uiScratchOffset = 0;
        }
        void* pMapped = nullptr;
        m_vScratch[m_uiScratchBlock]->Map(0, &pMapped);
        std::memcpy(static_cast<uint8_t*>(pMapped) + m_uiScratchOffset, pData, uiBytes);
        // Both outputs are written only on the success path, so after a failure the caller's
        // buffer and offset are as before.
        buffer = m_vScratch[m_uiScratchBlock]->GetBuffer();
        uiOffset = m_uiScratchOffset;
        m_uiScratchOffset += uiBytes;
        return true;
    }

    // Holds a reference until Reset, because recorded Vulkan commands do not keep their resources
    // alive. A repeat of the last entry is skipped, as consecutive draws often use the same
    // buffer.
    void Keep(ResourceImpl* pResource)
    {
        if (pResource && (m_vKeepResources.empty() || m_vKeepResources.back().Get() != pResource))
            m_vKeepResources.emplace_back(pResource);
    }
    // Views are shared objects apart from the resource, so they need their own list.
    void Keep(const std::shared_ptr<ViewObject>& pView)
    {
        if (pView)
            m_vKeepViews.push_back(pView);
    }
    // Expects a valid object; the callers in the command list test for null first.
    void Keep(Object* pObject) { m_vKeepObjects.emplace_back(pObject); }

    DeviceImpl* GetDevice() const { return m_pDevice.Get(); }
    CommandListType GetType() const { return m_Type; }

private:
    Ref<DeviceImpl> m_pDevice;
    CommandListType m_Type;
    VkCommandPool m_Pool = VK_NULL_HANDLE;
    std::vector<VkCommandBuffer> m_vCommands;
    // Count of entries in m_vCommands handed out since the last Reset, and the index of the next.
    size_t m_uiNextCommands = 0;
    std::vector<VkDescriptorPool> m_vPools;
    // Index of the pool that sets are taken from; equal to the vector's size when a new one is
    // due.
    size_t m_uiPool = 0;
    std::vector<Ref<ResourceImpl>> m_vScratch;
    size_t m_uiScratchBlock = 0;
    // First unused byte of the current block, before alignment.
    uint64_t m_uiScratchOffset = 0;
    std::vector<Ref<ResourceImpl>> m_vKeepResources;
    std::vector<std::shared_ptr<ViewObject>> m_vKeepViews;
    std::vector<Ref<Object>> m_vKeepObjects;
};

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

// ---------------------------------------------------------------------------------------------------
// Command lists
// ---------------------------------------------------------------------------------------------------
namespace
{
// Maps the values that have an entry of their own; the rest, Undefined included, become a triangle
// list.
VkPrimitiveTopology ToVkTopology(PrimitiveTopology topology)
{
    switch (topology)
    {
    case PrimitiveTopology::PointList:
        return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case PrimitiveTopology::LineList:
        return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case PrimitiveTopology::LineStrip:
        return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case PrimitiveTopology::TriangleStrip:
        return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    default:
        return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    }
}

// Makes all earlier writes visible to everything recorded later. The source mask names writes
// alone, since earlier reads leave nothing to flush and the stage masks already order them.
void FullBarrier(VkCommandBuffer commands)
{
    VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1,
                         &barrier, 0, nullptr, 0, nullptr);
}

// Splits a subresource index, which counts mips first and then layers: with 4 mips, index 6 is mip
// 2 of layer 1. The maximum avoids a division by zero.
VkImageSubresourceLayers SubresourceLayers(ResourceImpl* pTexture, uint32_t uiIndex)
{
    const uint32_t mips = std::max<uint32_t>(pTexture->GetDesc().m_uiMipLevels, 1);
    return {pTexture->GetAspect(), uiIndex % mips, uiIndex / mips, 1};
}

// Halves each side once per mip, down to 1: width 100 is 12 at mip 3 and 1 at mip 7. Depth shrinks
// only for 3D textures, where the field is not a layer count.
VkExtent3D MipExtent(ResourceImpl* pTexture, uint32_t uiMip)
{
    const ResourceDesc& desc = pTexture->GetDesc();
    const bool b3D = desc.m_Dimension == ResourceDimension::Texture3D;
    return {std::max(static_cast<uint32_t>(desc.m_uiWidth) >> uiMip, 1u), std::max(desc.m_uiHeight >> uiMip, 1u),
            b3D ? std::max(static_cast<uint32_t>(desc.m_uiDepthOrArraySize) >> uiMip, 1u) : 1u};
}

// Translates calls into one Vulkan command buffer. Root arguments, targets, vertex buffers and the
// pipeline are stored until a draw needs them, whereas viewport, scissor, topology and index
// buffer are recorded at once. Calls outside Reset and Close are ignored or refused.
class CommandListImpl final : public GraphicsCommandList
{
public:
    CommandListImpl(DeviceImpl* pDevice, CommandListType type) : m_pDevice(pDevice), m_Type(type) {}

    CommandListType GetType() const override { return m_Type; }
    VkCommandBuffer GetCommands() const { return m_Commands; }
    bool IsRecording() const { return m_bRecording; }

    // Starts a new recording in a buffer from the given allocator. State from the previous
    // recording is dropped, since a new command buffer starts with nothing bound.
    Result Reset(CommandAllocator* pAllocator, PipelineState* pInitialState) override
    {
        if (m_bRecording || !pAllocator)
            return kInvalidCall;
        // Holds a reference, so the allocator lives at least as long as the list points to it.
        m_pAllocator = Ref<AllocatorImpl>(static_cast<AllocatorImpl*>(pAllocator));
        m_Commands = m_pAllocator->AllocateCommandBuffer();
        if (!m_Commands)
            return kOutOfMemory;
        VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        // Promises a single submission per recording: to run the same commands again, the list has
        // to be reset and recorded anew.
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(m_Commands, &begin);
        m_bRecording = true;
        m_bRendering = false;
        m_pPipeline.Reset();
        // Forces the first draw to bind its pipeline, even if the previous recording ended with
        // the same one.
        m_pBoundPipeline = nullptr;
        m_pRootSignature = nullptr;
        m_vRootArguments.clear();
        m_vColorTargets.clear();
        m_DepthTarget = Descriptor();
        m_vVertexBuffers.clear();
        // Has to follow m_bRecording = true, because SetPipelineState ignores calls outside a
        // recording.
        if (pInitialState)
            SetPipelineState(pInitialState);
        return kOk;
    }

    // Makes the list ready for execution; a second Close without a Reset is refused.
    Result Close() override
    {
        if (!m_bRecording)
            return kInvalidCall;
        // A command buffer must not end inside a rendering pass.
        EndRendering();
        m_bRecording = false;
        return ToResult(vkEndCommandBuffer(m_Commands));
    }

    void ResourceBarrier(uint32_t uiCount, const dx::ResourceBarrier* pBarriers) override
    {
        if (!m_bRecording || uiCount == 0)
            return;
        // Pipeline barriers of this kind and transfer commands are not allowed inside dynamic
        // rendering; the next draw reopens the pass.
        EndRendering();
        for (uint32_t index = 0; index < uiCount; ++index)
            m_pAllocator->Keep(static_cast<ResourceImpl*>(pBarriers[index].m_pResource));
        // Textures stay in the general layout in every state, so a batch of transitions is one
        // dependency between everything before and everything after.
        FullBarrier(m_Commands);
    }

    // Copies whole buffers, or subresource 0 between textures, cut to the smaller of the two. A
    // buffer paired with a texture is ignored.
    void CopyResource(Resource* pDestination, Resource* pSource) override
    {
        ResourceImpl* pDst = static_cast<ResourceImpl*>(pDestination);
        ResourceImpl* pSrc = static_cast<ResourceImpl*>(pSource);
        if (!m_bRecording || !pDst || !pSrc || pDst->IsBuffer() != pSrc->IsBuffer())
            return;
        EndRendering();
        KeepBoth(pDst, pSrc);
        if (pDst->IsBuffer())
        {
            const VkBufferCopy region{0, 0, std::min(pDst->GetDesc().m_uiWidth, pSrc->GetDesc().m_uiWidth)};
            vkCmdCopyBuffer(m_Commands, pSrc->GetBuffer(), pDst->GetBuffer(), 1, &region);
        }
        else
        {
            VkImageCopy region{};
            region.srcSubresource = SubresourceLayers(pSrc, 0);
            region.dstSubresource = SubresourceLayers(pDst, 0);
            const VkExtent3D src = MipExtent(pSrc, 0);
            const VkExtent3D dst = MipExtent(pDst, 0);
            // Limits each side separately: 64 by 32 into 32 by 64 copies 32 by 32.
            region.extent = {std::min(src.width, dst.width), std::min(src.height, dst.height),
                             std::min(src.depth, dst.depth)};
            vkCmdCopyImage(m_Commands, pSrc->GetImage(), VK_IMAGE_LAYOUT_GENERAL, pDst->GetImage(),
                           VK_IMAGE_LAYOUT_GENERAL, 1, &region);
        }
        // The copy is followed by its own barrier, so later commands see the result without an
        // explicit transition.
        FullBarrier(m_Commands);
    }

    void CopyBufferRegion(Resource* pDestination, uint64_t uiDestinationOffset, Resource* pSource,
                          uint64_t uiSourceOffset, uint64_t uiBytes) override
    {
        ResourceImpl* pDst = static_cast<ResourceImpl*>(pDestination);
        ResourceImpl* pSrc = static_cast<ResourceImpl*>(pSource);
        // Checked up front because Vulkan allows neither an empty region nor one that runs past
        // the end of a buffer.
        if (!m_bRecording || !pDst || !pSrc || !pDst->IsBuffer() || !pSrc->IsBuffer() || uiBytes == 0 ||
            uiDestinationOffset + uiBytes > pDst->GetDesc().m_uiWidth ||
            uiSourceOffset + uiBytes > pSrc->GetDesc().m_uiWidth)
            return;
        EndRendering();
        KeepBoth(pDst, pSrc);
        // Vulkan's structure names the source offset first, the reverse of this method's
        // parameters.
        const VkBufferCopy region{uiSourceOffset, uiDestinationOffset, uiBytes};
        vkCmdCopyBuffer(m_Commands, pSrc->GetBuffer(), pDst->GetBuffer(), 1, &region);
        FullBarrier(m_Commands);
    }

    // Handles upload, readback and texture-to-texture copies, picked by which sides are textures.
    // A null box means the whole source.
    void CopyTextureRegion(const TextureCopyLocation& destination, uint32_t uiX, uint32_t uiY, uint32_t uiZ,
                           const TextureCopyLocation& source, const Box* pSourceBox) override
    {
        ResourceImpl* pDst = static_cast<ResourceImpl*>(destination.m_pResource);
        ResourceImpl* pSrc = static_cast<ResourceImpl*>(source.m_pResource);
        if (!m_bRecording || !pDst || !pSrc)
            return;
        EndRendering();
        KeepBoth(pDst, pSrc);
        // A side counts as a texture only if it is addressed by index and is not a buffer.
        const bool bDstTexture = destination.m_Kind == TextureCopyLocation::Kind::SubresourceIndex && !pDst->IsBuffer();
        const bool bSrcTexture = source.m_Kind == TextureCopyLocation::Kind::SubresourceIndex && !pSrc->IsBuffer();
        // Size of the region: the box if there is one, otherwise the size passed in. Far edges are
        // exclusive, so right minus left is the width.
        auto boxExtent = [pSourceBox](VkExtent3D whole) {
            if (!pSourceBox)
                return whole;
            return VkExtent3D{pSourceBox->m_uiRight - pSourceBox->m_uiLeft, pSourceBox->m_uiBottom - pSourceBox->m_uiTop,
                              pSourceBox->m_uiBack - pSourceBox->m_uiFront};
        };
        const VkOffset3D boxOffset = pSourceBox ? VkOffset3D{static_cast<int32_t>(pSourceBox->m_uiLeft),
                                                             static_cast<int32_t>(pSourceBox->m_uiTop),
                                                             static_cast<int32_t>(pSourceBox->m_uiFront)}
                                                : VkOffset3D{0, 0, 0};
        const VkOffset3D target{static_cast<int32_t>(uiX), static_cast<int32_t>(uiY), static_cast<int32_t>(uiZ)};
        // Upload: the footprint describes the buffer, the index picks the mip and layer.
        if (bDstTexture && !bSrcTexture && pSrc->IsBuffer())
        {
            const SubresourceFootprint& footprint = source.m_PlacedFootprint.m_Footprint;
            // The lower bound of 1 keeps the division below valid if the format reports no size.
            const uint32_t texel = std::max(FormatBytes(footprint.m_Format), 1u);
            VkBufferImageCopy region{};
            // Vulkan has no source box for buffers, so the box's corner is folded into the offset:
            // left 3 and top 2 with a 512-byte pitch and 4-byte texels add 2 * 512 + 3 * 4 = 1036
            // bytes.
            region.bufferOffset = source.m_PlacedFootprint.m_uiOffset +
                                  static_cast<uint64_t>(boxOffset.y) * footprint.m_uiRowPitch +
                                  static_cast<uint64_t>(boxOffset.x) * texel;
            // Vulkan counts row length in texels and not bytes: a 512-byte pitch at 4 bytes is
            // 128.
            region.bufferRowLength = footprint.m_uiRowPitch / texel;
            region.bufferImageHeight = footprint.m_uiHeight;
            region.imageSubresource = SubresourceLayers(pDst, destination.m_uiSubresourceIndex);
            region.imageOffset = target;
            // A depth of 0 in the footprint is taken as 1, as an extent must not be empty.
            region.imageExtent = boxExtent({footprint.m_uiWidth, footprint.m_uiHeight, std::max(footprint.m_uiDepth, 1u)});
            vkCmdCopyBufferToImage(m_Commands, pSrc->GetBuffer(), pDst->GetImage(), VK_IMAGE_LAYOUT_GENERAL, 1, &region);
        }
        else if (bSrcTexture && !bDstTexture && pDst->IsBuffer())
        {
            // Readback: here the footprint belongs to the destination, and the box selects the
            // part of the texture to read.
            const SubresourceFootprint& footprint = destination.m_PlacedFootprint.m_Footprint;
            const uint32_t texel = std::max(FormatBytes(footprint.m_Format), 1u);
            VkBufferImageCopy region{};
            region.bufferOffset = destination.m_PlacedFootprint.m_uiOffset;
            region.bufferRowLength = footprint.m_uiRowPitch / texel;
            region.bufferImageHeight = footprint.m_uiHeight;
            region.imageSubresource = SubresourceLayers(pSrc, source.m_uiSubresourceIndex);
            region.imageOffset = boxOffset;
            region.imageExtent = boxExtent({footprint.m_uiWidth, footprint.m_uiHeight, std::max(footprint.m_uiDepth, 1u)});
            vkCmdCopyImageToBuffer(m_Commands, pSrc->GetImage(), VK_IMAGE_LAYOUT_GENERAL, pDst->GetBuffer(), 1, &region);
        }
        else if (bSrcTexture && bDstTexture)
        {
            VkImageCopy region{};
            region.srcSubresource = SubresourceLayers(pSrc, source.m_uiSubresourceIndex);
            region.dstSubresource = SubresourceLayers(pDst, destination.m_uiSubresourceIndex);
            region.srcOffset = boxOffset;
            region.dstOffset = target;
            // Without a box, the extent is that of the source's own mip, so copying mip 2 of a
            // 256-wide texture takes 64 texels.
            region.extent = boxExtent(MipExtent(pSrc, region.srcSubresource.mipLevel));
            vkCmdCopyImage(m_Commands, pSrc->GetImage(), VK_IMAGE_LAYOUT_GENERAL, pDst->GetImage(),
                           VK_IMAGE_LAYOUT_GENERAL, 1, &region);
        }
        FullBarrier(m_Commands);
    }

    // Rectangles are not honoured: the whole view is cleared, which is all the renderer asks for.
    void ClearRenderTargetView(CpuDescriptorHandle view, const float color[4], uint32_t, const Rect*) override
    {
        // Null for a handle that matches no slot; the kind test then rejects slots that hold
        // another sort of view.
        Descriptor* pSlot = m_pDevice->FindDescriptor(view.m_uiPtr);
        if (!m_bRecording || !pSlot || pSlot->m_Kind != Descriptor::Kind::Rtv)
            return;
        // The clear is a transfer command on the whole image view range, which has to be recorded
        // outside a rendering pass.
        EndRendering();
        ResourceImpl* pResource = pSlot->m_pResource.Get();
        m_pAllocator->Keep(pResource);
        VkClearColorValue value;
        std::memcpy(value.float32, color, sizeof(value.float32));
        const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, VK_REMAINING_ARRAY_LAYERS};
        vkCmdClearColorImage(m_Commands, pResource->GetImage(), VK_IMAGE_LAYOUT_GENERAL, &value, 1, &range);
        FullBarrier(m_Commands);
    }

    // Same path as the colour clear, restricted to slots that hold a depth view.
    void ClearDepthStencilView(CpuDescriptorHandle view, float fDepth, uint8_t uiStencil, uint32_t,
                               const Rect*) override
    {
        Descriptor* pSlot = m_pDevice->FindDescriptor(view.m_uiPtr);
        if (!m_bRecording || !pSlot || pSlot->m_Kind != Descriptor::Kind::Dsv)
            return;
        EndRendering();
        ResourceImpl* pResource = pSlot->m_pResource.Get();
        m_pAllocator->Keep(pResource);
        const VkClearDepthStencilValue value{fDepth, uiStencil};
        const VkImageSubresourceRange range{VK_IMAGE_ASPECT_DEPTH_BIT, 0, 1, 0, VK_REMAINING_ARRAY_LAYERS};
        vkCmdClearDepthStencilImage(m_Commands, pResource->GetImage(), VK_IMAGE_LAYOUT_GENERAL, &value, 1, &range);
        FullBarrier(m_Commands);
    }

    // Stores copies of the descriptors, so overwriting a heap slot later does not change the
    // targets already set. The pass itself opens with the next draw.
    void OMSetRenderTargets(uint32_t uiCount, const CpuDescriptorHandle* pTargets, bool bSingleHandle,
                            const CpuDescriptorHandle* pDepth) override
    {
        if (!m_bRecording)
            return;
        // The open pass still renders to the old targets.
        EndRendering();
        m_vColorTargets.clear();
        for (uint32_t index = 0; index < uiCount; ++index)
        {
            // With a single handle the targets are consecutive slots from the first; otherwise
            // each has its own handle.
            const uint64_t handle =
                bSingleHandle ? pTargets[0].m_uiPtr + index * kDescriptorIncrement : pTargets[index].m_uiPtr;
            Descriptor* pSlot = m_pDevice->FindDescriptor(handle);
            // An unusable handle leaves an empty entry instead of being skipped, so that later
            // targets keep their output numbers.
            m_vColorTargets.push_back(pSlot && pSlot->m_Kind == Descriptor::Kind::Rtv ? *pSlot : Descriptor());
        }
        Descriptor* pDepthSlot = pDepth ? m_pDevice->FindDescriptor(pDepth->m_uiPtr) : nullptr;
        m_DepthTarget = pDepthSlot && pDepthSlot->m_Kind == Descriptor::Kind::Dsv ? *pDepthSlot : Descriptor();
    }

    void OMSetBlendFactor(const float factor[4]) override
    {
        if (m_bRecording)
            vkCmdSetBlendConstants(m_Commands, factor);
    }

    // The viewport is flipped so that clip space keeps y up and the first row at the top.
    void RSSetViewports(uint32_t uiCount, const Viewport* pViewports) override
    {
        // The first viewport is the one used; further ones are not read.
        if (!m_bRecording || uiCount == 0)
            return;
        const Viewport& source = pViewports[0];
        // Starts at the bottom edge with a negative height: top 0 and height 720 become y 720 and
        // height -720.
        const VkViewport viewport{source.m_fTopLeftX, source.m_fTopLeftY + source.m_fHeight, source.m_fWidth,
                                  -source.m_fHeight, source.m_fMinDepth, source.m_fMaxDepth};
        vkCmdSetViewport(m_Commands, 0, 1, &viewport);
    }

    // Applies the first rectangle, converted from edges to an offset and a size.
    void RSSetScissorRects(uint32_t uiCount, const Rect* pRects) override
    {
        if (!m_bRecording || uiCount == 0)
            return;
        const Rect& rect = pRects[0];
        // Vulkan refuses negative offsets. Clamping before the size is computed keeps the right
        // edge in place: left -10 and right 100 give offset 0 and width 100.
        const int32_t left = std::max(rect.m_iLeft, 0);
        const int32_t top = std::max(rect.m_iTop, 0);
        // Reversed edges, such as left 50 and right 20, give an empty area instead of wrapping to
        // a huge unsigned width.
        const VkRect2D scissor{{left, top},
                               {static_cast<uint32_t>(std::max(rect.m_iRight - left, 0)),
                                static_cast<uint32_t>(std::max(rect.m_iBottom - top, 0))}};
        vkCmdSetScissor(m_Commands, 0, 1, &scissor);
    }

    // Only remembers the pipeline; PrepareDraw binds it, so switching several times between draws
    // costs nothing on the GPU.
    void SetPipelineState(PipelineState* pState) override
    {
        if (!m_bRecording || !pState)
            return;
        m_pPipeline = Ref<PipelineStateImpl>(static_cast<PipelineStateImpl*>(pState));
        // The list's own reference is replaced by the next call, but recorded commands still need
        // the pipeline, so the allocator holds it too.
        m_pAllocator->Keep(pState);
    }

    // Clears all root arguments, even when the same signature is set again, so arguments must be
    // set after it.
    void SetGraphicsRootSignature(RootSignature* pSignature) override
    {
        if (!m_bRecording)
            return;
        m_pRootSignature = static_cast<RootSignatureImpl*>(pSignature);
        // One empty argument for each parameter. Resolve relies on the two vectors having equal
        // length.
        m_vRootArguments.assign(m_pRootSignature ? m_pRootSignature->m_Desc.m_vParameters.size() : 0, RootArgument());
        if (pSignature)
            m_pAllocator->Keep(pSignature);
    }

    // Descriptors are found through their handles alone, so there is nothing to bind; the heaps
    // are merely kept alive.
    void SetDescriptorHeaps(uint32_t uiCount, DescriptorHeap* const* ppHeaps) override
    {
        if (!m_bRecording)
            return;
        for (uint32_t index = 0; index < uiCount; ++index)
            if (ppHeaps[index])
                m_pAllocator->Keep(ppHeaps[index]);
    }

    void SetGraphicsRootConstantBufferView(uint32_t uiParameter, GpuVirtualAddress address) override
    {
        SetRootAddress(uiParameter, address);
    }
    void SetGraphicsRootShaderResourceView(uint32_t uiParameter, GpuVirtualAddress address) override
    {
        SetRootAddress(uiParameter, address);
    }
    void SetGraphicsRootUnorderedAccessView(uint32_t uiParameter, GpuVirtualAddress address) override
    {
        SetRootAddress(uiParameter, address);
    }
    // The handle is stored as it is; the slots behind it are read at the next draw, not now.
    void SetGraphicsRootDescriptorTable(uint32_t uiParameter, GpuDescriptorHandle table) override
    {
        if (m_bRecording && uiParameter < m_vRootArguments.size())
            m_vRootArguments[uiParameter].m_uiValue = table.m_uiPtr;
    }
    // Writes words into the parameter's array from uiFirst on and leaves the others as they were,
    // so constants can be set in parts.
    void SetGraphicsRoot32BitConstants(uint32_t uiParameter, uint32_t uiCount, const void* pData,
                                       uint32_t uiFirst) override
    {
        if (!m_bRecording || uiParameter >= m_vRootArguments.size())
            return;
        std::vector<uint32_t>& constants = m_vRootArguments[uiParameter].m_vConstants;
        // Grows on demand with zeros: setting 2 words from index 4 on an empty array makes 6, the
        // first four of them 0.
        if (constants.size() < uiFirst + uiCount)
            constants.resize(uiFirst + uiCount, 0);
        std::memcpy(constants.data() + uiFirst, pData, uiCount * sizeof(uint32_t));
    }

    void IASetPrimitiveTopology(PrimitiveTopology topology) override
    {
        if (m_bRecording)
            vkCmdSetPrimitiveTopology(m_Commands, ToVkTopology(topology));
    }
    // Stores the views by slot; addresses are resolved to buffers at draw time. A null array
    // empties the given slots.
    void IASetVertexBuffers(uint32_t uiStartSlot, uint32_t uiCount, const VertexBufferView* pViews) override
    {
        if (!m_bRecording)
            return;
        if (m_vVertexBuffers.size() < uiStartSlot + uiCount)
            m_vVertexBuffers.resize(uiStartSlot + uiCount);
        for (uint32_t index = 0; index < uiCount; ++index)
            m_vVertexBuffers[uiStartSlot + index] = pViews ? pViews[index] : VertexBufferView();
    }
    // Recorded immediately, unlike the vertex buffers. An unset view or unknown address leaves the
    // previous binding as it is.
    void IASetIndexBuffer(const IndexBufferView* pView) override
    {
        if (!m_bRecording || !pView || pView->m_BufferLocation == 0)
            return;
        uint64_t offset = 0;
        // Turns the GPU address into a buffer and the offset within it, since Vulkan binds by
        // handle.
        ResourceImpl* pBuffer = m_pDevice->FindBuffer(pView->m_BufferLocation, offset);
        if (!pBuffer)
            return;
        m_pAllocator->Keep(pBuffer);
        vkCmdBindIndexBuffer(m_Commands, pBuffer->GetBuffer(), offset,
                             pView->m_Format == Format::R32Uint ? VK_INDEX_TYPE_UINT32 : VK_INDEX_TYPE_UINT16);
    }

    // An empty draw is dropped before PrepareDraw, so it uses up no descriptor set.
    void DrawInstanced(uint32_t uiVerticesPerInstance, uint32_t uiInstances, uint32_t uiFirstVertex,
                       uint32_t uiFirstInstance) override
    {
        if (uiVerticesPerInstance == 0 || uiInstances == 0 || !PrepareDraw())
            return;
        vkCmdDraw(m_Commands, uiVerticesPerInstance, uiInstances, uiFirstVertex, uiFirstInstance);
    }
    void DrawIndexedInstanced(uint32_t uiIndicesPerInstance, uint32_t uiInstances, uint32_t uiFirstIndex,
                              int32_t iBaseVertex, uint32_t uiFirstInstance) override
    {
        if (uiIndicesPerInstance == 0 || uiInstances == 0 || !PrepareDraw())
            return;
        vkCmdDrawIndexed(m_Commands, uiIndicesPerInstance, uiInstances, uiFirstIndex, iBaseVertex, uiFirstInstance);
    }

    // Debug markers are accepted and record nothing.
    void BeginEvent(const std::string&) override {}
    void EndEvent() override {}

private:
    struct RootArgument
    {
        // A GPU address for a root view, or the first slot's handle for a table; unused for
        // constants.
        uint64_t m_uiValue = 0;
        std::vector<uint32_t> m_vConstants;
    };

    void KeepBoth(ResourceImpl* pA, ResourceImpl* pB)
    {
        m_pAllocator->Keep(pA);
        m_pAllocator->Keep(pB);
    }

    // Shared by the three root view setters. The parameter's type, not the setter called, decides
    // later how the address is read.
    void SetRootAddress(uint32_t uiParameter, GpuVirtualAddress address)
    {
        if (m_bRecording && uiParameter < m_vRootArguments.size())
            m_vRootArguments[uiParameter].m_uiValue = address;
    }

    // Harmless when no pass is open, which lets callers use it without a test.
    void EndRendering()
    {
        if (!m_bRendering)
            return;
        vkCmdEndRendering(m_Commands);
        m_bRendering = false;
    }

    // Opens a pass on the stored targets, or keeps the open one, so consecutive draws share it.
    // Gives false when there is no target at all.
    bool BeginRendering()
    {
        if (m_bRendering)
            return true;
        std::vector<VkRenderingAttachmentInfo> colors;
        // Starts at the maximum and shrinks to the smallest target: 1920 by 1080 with a 1024 by
        // 1024 depth buffer renders to 1024 by 1024.
        VkExtent2D extent{UINT32_MAX, UINT32_MAX};
        auto fit = [&extent](ResourceImpl* pResource) {
            const VkExtent3D size = MipExtent(pResource, 0);
            extent.width = std::min(extent.width, size.width);
            extent.height = std::min(extent.height, size.height);
        };
        for (const Descriptor& target : m_vColorTargets)
        {
            VkRenderingAttachmentInfo attachment{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
            if (target.m_pView)
            {
                attachment.imageView = target.m_pView->m_ImageView;
                attachment.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
                // Loads the old contents because clears are separate commands recorded earlier,
                // and because a pass is reopened after each copy or barrier.
                attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
                attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
                fit(target.m_pResource.Get());
                m_pAllocator->Keep(target.m_pView);
                m_pAllocator->Keep(target.m_pResource.Get());
            }
            // An empty target is added too, with a null view that discards output, so attachment
            // numbers match the shader's.
            colors.push_back(attachment);
        }
        VkRenderingAttachmentInfo depth{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
        if (m_DepthTarget.m_pView)
        {
            depth.imageView = m_DepthTarget.m_pView->m_ImageView;
            depth.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
            depth.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
            depth.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
            fit(m_DepthTarget.m_pResource.Get());
            m_pAllocator->Keep(m_DepthTarget.m_pView);
            m_pAllocator->Keep(m_DepthTarget.m_pResource.Get());
        }
        // Still at the start value, so neither colour nor depth contributed a size and there is
        // nothing to render to.
        if (extent.width == UINT32_MAX)
            return false;
        VkRenderingInfo info{VK_STRUCTURE_TYPE_RENDERING_INFO};
        info.renderArea = {{0, 0}, extent};
        info.layerCount = 1;
        info.colorAttachmentCount = static_cast<uint32_t>(colors.size());
        info.pColorAttachments = colors.data();
        info.pDepthAttachment = m_DepthTarget.m_pView ? &depth : nullptr;
        vkCmdBeginRendering(m_Commands, &info);
        m_bRendering = true;
        return true;
    }

    // Finds the root parameter that feeds a shader binding; for tables, the first descriptor handle.
    bool Resolve(const ShaderBinding& binding, const RootParameter*& pParameter, uint64_t& uiValue,
                 const RootArgument*& pArgument) const
    {
        // Parameters are searched in order and the first match wins.
        const std::vector<RootParameter>& parameters = m_pRootSignature->m_Desc.m_vParameters;
        for (size_t index = 0; index < parameters.size(); ++index)
        {
            const RootParameter& parameter = parameters[index];
            const RootArgument& argument = m_vRootArguments[index];
            if (parameter.m_Type == RootParameterType::DescriptorTable)
            {
                uint64_t running = 0;
                for (const DescriptorRange& range : parameter.m_vRanges)
                {
                    // An appended range begins where the previous one ended. After 4 SRVs, a CBV
                    // range based at register 0 has offset 4, so register 1 is found in slot 5 of
                    // the table.
                    const uint64_t offset =
                        range.m_uiOffsetInDescriptorsFromTableStart == kAppendAligned
                            ? running
                            : range.m_uiOffsetInDescriptorsFromTableStart;
                    // Tested apart, because adding the all-ones count to the base register would
                    // overflow.
                    const bool bUnbounded = range.m_uiNumDescriptors == kUnboundedRange;
                    if (range.m_Type == binding.m_Class && range.m_uiRegisterSpace == binding.m_uiSpace &&
                        binding.m_uiRegister >= range.m_uiBaseShaderRegister &&
                        (bUnbounded || binding.m_uiRegister < range.m_uiBaseShaderRegister + range.m_uiNumDescriptors))
                    {
                        pParameter = &parameter;
                        pArgument = &argument;
                        // Slot number within the table times the slot size, added to the table's
                        // first handle.
                        uiValue = argument.m_uiValue +
                                  (offset + binding.m_uiRegister - range.m_uiBaseShaderRegister) * kDescriptorIncrement;
                        return true;
                    }
                    // Also runs after ranges with an explicit offset, so a following appended
                    // range continues from there.
                    running = offset + (bUnbounded ? 0 : range.m_uiNumDescriptors);
                }
                continue;
            }
            if (parameter.m_uiShaderRegister != binding.m_uiRegister || parameter.m_uiRegisterSpace != binding.m_uiSpace)
                continue;
            // A constant buffer in the shader can be fed by a root view or by root constants; the
            // other classes have one matching type each.
            const bool bMatch =
                (binding.m_Class == DescriptorRangeType::Cbv &&
                 (parameter.m_Type == RootParameterType::Cbv || parameter.m_Type == RootParameterType::Constants32Bit)) ||
                (binding.m_Class == DescriptorRangeType::Srv && parameter.m_Type == RootParameterType::Srv) ||
                (binding.m_Class == DescriptorRangeType::Uav && parameter.m_Type == RootParameterType::Uav);
            if (bMatch)
            {
                pParameter = &parameter;
                pArgument = &argument;
                uiValue = argument.m_uiValue;
                return true;
            }
        }
        return false;
    }

    // Fills a new set from the current root arguments. A binding without a usable source gets a
    // dummy object, so that the shader does not meet an unwritten descriptor.
    bool WriteDescriptors(VkDescriptorSet set)
    {
        const PipelineStateImpl& pipeline = *m_pPipeline.Get();
        const VkPhysicalDeviceLimits& limits = m_pDevice->GetLimits();
        std::vector<VkWriteDescriptorSet> writes;
        // Deques, because the writes hold pointers to these elements: push_back on a deque leaves
        // existing elements where they are, while a vector could move them.
        std::deque<VkDescriptorBufferInfo> buffers;
        std::deque<VkDescriptorImageInfo> images;
        std::deque<VkBufferView> texels;
        for (const ShaderBinding& binding : pipeline.m_vBindings)
        {
            if (binding.m_Type == VK_DESCRIPTOR_TYPE_SAMPLER)
                continue;
            const RootParameter* pParameter = nullptr;
            const RootArgument* pArgument = nullptr;
            uint64_t value = 0;
            // Done once per binding; the elements of an array are consecutive slots from the value
            // found here.
            const bool bFound = Resolve(binding, pParameter, value, pArgument);
            const bool bTable = bFound && pParameter->m_Type == RootParameterType::DescriptorTable;
            for (uint32_t element = 0; element < binding.m_uiCount; ++element)
            {
                VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
                write.dstSet = set;
                write.dstBinding = binding.m_uiBinding;
                write.dstArrayElement = element;
                write.descriptorCount = 1;
                write.descriptorType = binding.m_Type;
                // Slots exist only for tables; root views and constants are handled through value
                // and pArgument.
                Descriptor* pSlot =
                    bTable ? m_pDevice->FindDescriptor(value + static_cast<uint64_t>(element) * kDescriptorIncrement)
                           : nullptr;
                switch (binding.m_Type)
                {
                case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER:
                case VK_DESCRIPTOR_TYPE_STORAGE_BUFFER:
                {
                    const bool bUniform = binding.m_Type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
                    const uint64_t maxRange = bUniform ? limits.maxUniformBufferRange : limits.maxStorageBufferRange;
                    // The fallback, replaced below if a real source is found.
                    VkDescriptorBufferInfo info{m_pDevice->GetDummyBuffer()->GetBuffer(), 0, VK_WHOLE_SIZE};
                    if (bFound && pParameter->m_Type == RootParameterType::Constants32Bit)
                    {
                        std::vector<uint32_t> constants = pArgument->m_vConstants;
                        // Fits the words to the declared count, at least 4: with 6 declared and 2
                        // set, the shader sees 24 bytes, the last four words 0. The copy leaves
                        // the stored argument untouched.
                        constants.resize(std::max<size_t>(pParameter->m_uiNum32BitValues, 4), 0);
                        uint64_t offset = 0;
                        // If this fails, info still names the dummy buffer, as the call changes
                        // its outputs on success only.
                        if (m_pAllocator->AllocateScratch(constants.data(),
                                                          static_cast<uint32_t>(constants.size() * 4), info.buffer,
                                                          offset))
                        {
                            info.offset = offset;
                            info.range = constants.size() * 4;
                        }
                    }
                    else if (bFound && !bTable)
                    {
                        uint64_t offset = 0;
                        ResourceImpl* pBuffer = m_pDevice->FindBuffer(value, offset);
                        if (pBuffer)
                        {
                            m_pAllocator->Keep(pBuffer);
                            // A root address carries no size, so the range runs to the end of the
                            // buffer, capped by the device limit: offset 256 in a 1024-byte buffer
                            // leaves 768.
                            info = {pBuffer->GetBuffer(), offset,
                                    std::min(pBuffer->GetDesc().m_uiWidth - offset, maxRange)};
                        }
                    }
                    else if (pSlot && pSlot->m_pResource && pSlot->m_pResource->IsBuffer() && pSlot->m_uiRange > 0)
                    {
                        m_pAllocator->Keep(pSlot->m_pResource.Get());
                        // A table slot has its own offset and size, so just the device limit has
                        // to be applied.
                        info = {pSlot->m_pResource->GetBuffer(), pSlot->m_uiOffset,
                                std::min(pSlot->m_uiRange, maxRange)};
                    }
                    buffers.push_back(info);
                    write.pBufferInfo = &buffers.back();
                    break;
                }
                case VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER:
                case VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER:
                {
                    // Typed buffers go through a view; uniform and storage use need different
                    // dummies.
                    VkBufferView view = m_pDevice->GetDummyBufferView(binding.m_Type ==
                                                                      VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER);
                    if (pSlot && pSlot->m_pView && pSlot->m_pView->m_BufferView)
                    {
                        view = pSlot->m_pView->m_BufferView;
                        m_pAllocator->Keep(pSlot->m_pView);
                        m_pAllocator->Keep(pSlot->m_pResource.Get());
                    }
                    texels.push_back(view);
                    write.pTexelBufferView = &texels.back();
                    break;
                }
                case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
                case VK_DESCRIPTOR_TYPE_STORAGE_IMAGE:
                {
                    VkDescriptorImageInfo info{VK_NULL_HANDLE, m_pDevice->GetDummyImageView(binding.m_b3D),
                                               VK_IMAGE_LAYOUT_GENERAL};
                    // A view of the wrong dimension would not match the shader's image type, so it
                    // is treated like a missing one and the dummy stays.
                    const ViewDimension wanted = binding.m_b3D ? ViewDimension::Texture3D : ViewDimension::Texture2D;
                    if (pSlot && pSlot->m_pView && pSlot->m_pView->m_ImageView && pSlot->m_Dimension == wanted)
                    {
                        info.imageView = pSlot->m_pView->m_ImageView;
                        m_pAllocator->Keep(pSlot->m_pView);
                        m_pAllocator->Keep(pSlot->m_pResource.Get());
                    }
                    images.push_back(info);
                    write.pImageInfo = &images.back();
                    break;
                }
                default:
                    // An unexpected descriptor type makes the whole draw be skipped.
                    return false;
                }
                writes.push_back(write);
            }
        }
        // The writes happen before the set is bound, as changing a bound set would invalidate the
        // command buffer.
        if (!writes.empty())
            vkUpdateDescriptorSets(m_pDevice->Get(), static_cast<uint32_t>(writes.size()), writes.data(), 0, nullptr);
        return true;
    }

    // Turns the stored state into Vulkan bindings before a draw. False means that the draw is to
    // be skipped: no pipeline, root signature or target, or no descriptor set.
    bool PrepareDraw()
    {
        if (!m_bRecording || !m_pPipeline || !m_pRootSignature)
            return false;
        PipelineStateImpl& pipeline = *m_pPipeline.Get();
        VkDescriptorSet set = VK_NULL_HANDLE;
        if (pipeline.m_SetLayout)
        {
            // A new set for each draw: earlier draws in the same buffer still refer to theirs when
            // the GPU runs them.
            set = m_pAllocator->AllocateSet(pipeline.m_SetLayout);
            if (!set || !WriteDescriptors(set))
                return false;
        }
        if (!BeginRendering())
            return false;
        // Binds only on a change; consecutive draws with the same pipeline skip the call.
        if (m_pBoundPipeline != &pipeline)
        {
            vkCmdBindPipeline(m_Commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.m_Pipeline);
            m_pBoundPipeline = &pipeline;
        }
        if (set)
            vkCmdBindDescriptorSets(m_Commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.m_Layout, 0, 1, &set, 0,
                                    nullptr);
        for (uint32_t slot : pipeline.m_vVertexSlots)
        {
            // The pipeline decides which slots are needed; one that was not set gives an empty
            // view.
            const VertexBufferView view = slot < m_vVertexBuffers.size() ? m_vVertexBuffers[slot] : VertexBufferView();
            uint64_t offset = 0;
            ResourceImpl* pBuffer = view.m_BufferLocation ? m_pDevice->FindBuffer(view.m_BufferLocation, offset) : nullptr;
            // Each slot the pipeline reads must have a buffer. An empty view also has stride 0, so
            // all vertices then read the same bytes.
            if (!pBuffer)
                pBuffer = m_pDevice->GetDummyBuffer();
            m_pAllocator->Keep(pBuffer);
            const VkBuffer buffer = pBuffer->GetBuffer();
            // The stride belongs to the view and not the pipeline, so it is passed along with the
            // buffer.
            const VkDeviceSize stride = view.m_uiStrideInBytes;
            vkCmdBindVertexBuffers2(m_Commands, slot, 1, &buffer, &offset, nullptr, &stride);
        }
        return true;
    }

    Ref<DeviceImpl> m_pDevice;
    CommandListType m_Type;
    Ref<AllocatorImpl> m_pAllocator;
    VkCommandBuffer m_Commands = VK_NULL_HANDLE;
    bool m_bRecording = false;
    bool m_bRendering = false;
    Ref<PipelineStateImpl> m_pPipeline;
    // What the command buffer has bound, as opposed to m_pPipeline, which is what the next draw
    // wants.
    const PipelineStateImpl* m_pBoundPipeline = nullptr;
    // Not a counted reference: the allocator's kept objects hold the signature until the allocator
    // is reset.
    RootSignatureImpl* m_pRootSignature = nullptr;
    std::vector<RootArgument> m_vRootArguments;
    std::vector<Descriptor> m_vColorTargets;
    Descriptor m_DepthTarget;
    std::vector<VertexBufferView> m_vVertexBuffers;
};

// A typed front for the device's single Vulkan queue; the type is stored and reported but does not
// choose a different queue.
class QueueImpl final : public CommandQueue
{
public:
    QueueImpl(DeviceImpl* pDevice, CommandListType type) : m_pDevice(pDevice), m_Type(type) {}
    CommandListType GetType() const override { return m_Type; }
    DeviceImpl* GetDevice() const { return m_pDevice.Get(); }

    // Submits the closed lists in array order as one batch. Null entries and lists still recording
    // are left out.
    void ExecuteCommandLists(uint32_t uiCount, GraphicsCommandList* const* ppLists) override
    {
        std::vector<VkCommandBuffer> buffers;
        for (uint32_t index = 0; index < uiCount; ++index)
        {
            CommandListImpl* pList = static_cast<CommandListImpl*>(ppLists[index]);
            if (pList && !pList->IsRecording() && pList->GetCommands())
                buffers.push_back(pList->GetCommands());
        }
        if (buffers.empty())
            return;
        VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
        submit.commandBufferCount = static_cast<uint32_t>(buffers.size());
        submit.pCommandBuffers = buffers.data();
        // Vulkan wants calls on one queue serialised, and all queue objects of a device share it.
        std::lock_guard lock(m_pDevice->GetQueueMutex());
        if (vkQueueSubmit(m_pDevice->GetQueue(), 1, &submit, VK_NULL_HANDLE) == VK_ERROR_DEVICE_LOST)
            m_pDevice->MarkLost();
    }

    // Raises the fence on the GPU side, once the work submitted so far is done; the call itself
    // does not wait.
    Result Signal(Fence* pFence, uint64_t value) override
    {
        FenceImpl* pImpl = static_cast<FenceImpl*>(pFence);
        if (!pImpl)
            return kInvalidArg;
        VkFence fence = pImpl->TakeVkFence();
        if (!fence)
            return kOutOfMemory;
        // Held until the function returns, so that the pending entry is added in the same order as
        // the submission. PollLocked depends on that order.
        std::lock_guard lock(m_pDevice->GetQueueMutex());
        // An empty batch: its fence signals once everything submitted before it has finished.
        const VkResult result = vkQueueSubmit(m_pDevice->GetQueue(), 0, nullptr, fence);
        if (result != VK_SUCCESS)
        {
            if (result == VK_ERROR_DEVICE_LOST)
                m_pDevice->MarkLost();
            return ToResult(result);
        }
        // Only after a successful submission: a fence that was never submitted would not signal,
        // and waiting for it would not end.
        pImpl->AddPendingSignal(fence, value);
        return kOk;
    }

    // All queues feed one device queue in order, so a value already queued is waited for by
    // ordering alone; a value nothing has queued yet could never be reached.
    Result Wait(Fence* pFence, uint64_t value) override
    {
        FenceImpl* pImpl = static_cast<FenceImpl*>(pFence);
        if (!pImpl)
            return kInvalidArg;
        return pImpl->IsValueQueued(value) ? kOk : kInvalidCall;
    }

private:
    Ref<DeviceImpl> m_pDevice;
    CommandListType m_Type;
};
} // namespace

// The new list is already recording, so it can be used at once and needs a Close, not a Reset. The
// first argument, a node mask, is ignored.
Result DeviceImpl::CreateCommandList(uint32_t, CommandListType type, CommandAllocator* pAllocator,
                                     PipelineState* pInitialState, GraphicsCommandList** ppList)
{
    if (!ppList || !pAllocator)
        return kInvalidArg;
    CommandListImpl* pList = new CommandListImpl(this, type);
    const Result result = pList->Reset(pAllocator, pInitialState);
    if (Failed(result))
    {
        // The caller's pointer is written only on success, so the half-made list is released here.
        pList->Release();
        return result;
    }
    *ppList = pList;
    return kOk;
}

Result DeviceImpl::CreateCommandQueue(CommandListType type, CommandQueue** ppQueue)
{
    if (!ppQueue)
        return kInvalidArg;
    *ppQueue = new QueueImpl(this, type);
    return kOk;
}
} // namespace dx::vk

namespace dx::vk
{
// Gives the device behind a queue as a borrowed pointer, with no reference added for the caller.
DeviceImpl* DeviceOfQueue(CommandQueue* pQueue)
{
    // The checked cast gives null for a null queue or one of another class, and the function then
    // returns null too.
    QueueImpl* pImpl = dynamic_cast<QueueImpl*>(pQueue);
    return pImpl ? pImpl->GetDevice() : nullptr;
}
} // namespace dx::vk

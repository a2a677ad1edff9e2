/*
 * Hands out what a command list needs while recording: command buffers, descriptor sets and small
 * pieces of mapped upload memory. Each supply is a growing vector with an index to the next free
 * item; Reset rewinds the indexes and drops the kept references but retains the pools and blocks
 * for reuse. Initialize must succeed before anything is requested, and Reset must wait until the
 * GPU has finished the commands recorded from here, because it invalidates their buffers and sets
 * and may free their resources.
 */
#pragma once
// A command allocator: the pool its lists record into, the descriptor pools and scratch upload
// memory their commands use, and what those commands keep alive until the allocator is reset.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "standins/d3d12/internal/Vulkan.h"

namespace dx::vk
{
class AllocatorImpl final : public CommandAllocator
{
public:
    AllocatorImpl(DeviceImpl* pDevice, CommandListType type) : m_pDevice(pDevice), m_Type(type) {}
    // Destroying a pool frees the buffers or sets that came from it, so these need no separate
    // release.
    ~AllocatorImpl() override
    {
        VkDevice device = m_pDevice->Get();
        for (VkDescriptorPool pool : m_vPools)
            vkDestroyDescriptorPool(device, pool, nullptr);
        // Null when Initialize did not create a pool.
        if (m_Pool)
            vkDestroyCommandPool(device, m_Pool, nullptr);
    }
    Result Initialize()
    {
        VkCommandPoolCreateInfo info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        // Buffers of a pool can be submitted only to queues of this family.
        info.queueFamilyIndex = m_pDevice->GetQueueFamily();
        return ToResult(vkCreateCommandPool(m_pDevice->Get(), &info, nullptr, &m_Pool));
    }
    // The rest is rewound even when the pool reset fails; the caller still gets that error.
    Result Reset() override
    {
        VkDevice device = m_pDevice->Get();
        const VkResult result = vkResetCommandPool(device, m_Pool, 0);
        for (VkDescriptorPool pool : m_vPools)
            vkResetDescriptorPool(device, pool, 0);
        // The descriptor pools remain in the vector and are filled again from the first.
        m_uiPool = 0;
        m_uiNextCommands = 0;
        m_uiScratchBlock = 0;
        m_uiScratchOffset = 0;
        // From here on the resources, views and objects used by the old commands may be destroyed.
        m_vKeepResources.clear();
        m_vKeepViews.clear();
        m_vKeepObjects.clear();
        return ToResult(result);
    }

    // Resetting the pool returns every buffer it gave out to the initial state, so the buffers of the
    // previous batch are handed out again instead of growing the pool each time a list is reset.
    VkCommandBuffer AllocateCommandBuffer()
    {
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

    // Takes a set from the current pool and moves to the next, or creates one, when it is
    // exhausted. Null means a real failure and not a full pool.
    VkDescriptorSet AllocateSet(VkDescriptorSetLayout layout)
    {
        for (;;)
        {
            // True on the first call and whenever the index has moved past the last pool.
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
                // A pool can run out through this limit or through any of the type counts above,
                // whichever is reached first.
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
            if (result != VK_ERROR_OUT_OF_POOL_MEMORY && result != VK_ERROR_FRAGMENTED_POOL)
                return VK_NULL_HANDLE;
            // A full pool is not tried again before Reset.
            ++m_uiPool;
        }
    }

    // Copies root constants into upload memory that lives until the next Reset.
    bool AllocateScratch(const void* pData, uint32_t uiBytes, VkBuffer& buffer, uint64_t& uiOffset)
    {
        constexpr uint64_t kBlockBytes = 65536;
        // Uniform buffer offsets must be multiples of the device's limit; 16 is the floor.
        const uint64_t alignment = std::max<uint64_t>(m_pDevice->GetLimits().minUniformBufferOffsetAlignment, 16);
        if (uiBytes > kBlockBytes)
            return false;
        // Rounds up: with an alignment of 256, offset 20 becomes 256 and 256 stays.
        m_uiScratchOffset = (m_uiScratchOffset + alignment - 1) / alignment * alignment;
        // An entry does not straddle two blocks: offset 65400 rounds up to 65536, so even 16 bytes
        // go to the start of the next block.
        if (m_uiScratchBlock < m_vScratch.size() && m_uiScratchOffset + uiBytes > kBlockBytes)
        {
            ++m_uiScratchBlock;
            m_uiScratchOffset = 0;
        }
        // Reached for the first entry and after stepping past the last block; after a Reset the
        // old blocks are used up first.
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
        buffer = m_vScratch[m_uiScratchBlock]->GetBuffer();
        // The offset is relative to the returned block's buffer, not to all scratch memory.
        uiOffset = m_uiScratchOffset;
        m_uiScratchOffset += uiBytes;
        return true;
    }

    // Skips null and a direct repeat, which is cheap to detect; A, A, B, A is stored as A, B, A.
    void Keep(ResourceImpl* pResource)
    {
        if (pResource && (m_vKeepResources.empty() || m_vKeepResources.back().Get() != pResource))
            m_vKeepResources.emplace_back(pResource);
    }
    void Keep(const std::shared_ptr<ViewObject>& pView)
    {
        if (pView)
            m_vKeepViews.push_back(pView);
    }
    // For pipelines, root signatures and descriptor heaps; unlike the overloads above it does not
    // test for null.
    void Keep(Object* pObject) { m_vKeepObjects.emplace_back(pObject); }

    DeviceImpl* GetDevice() const { return m_pDevice.Get(); }
    CommandListType GetType() const { return m_Type; }

private:
    Ref<DeviceImpl> m_pDevice;
    CommandListType m_Type;
    VkCommandPool m_Pool = VK_NULL_HANDLE;
    // The first m_uiNextCommands entries are handed out; the rest are free for the next lists.
    std::vector<VkCommandBuffer> m_vCommands;
    size_t m_uiNextCommands = 0;
    std::vector<VkDescriptorPool> m_vPools;
    size_t m_uiPool = 0;
    std::vector<Ref<ResourceImpl>> m_vScratch;
    size_t m_uiScratchBlock = 0;
    uint64_t m_uiScratchOffset = 0;
    std::vector<Ref<ResourceImpl>> m_vKeepResources;
    std::vector<std::shared_ptr<ViewObject>> m_vKeepViews;
    std::vector<Ref<Object>> m_vKeepObjects;
};
} // namespace dx::vk

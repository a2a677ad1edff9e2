/*
 * Implements back buffer flipping and, for an SDL window, presentation through Vulkan.
 * CreateSwapChain builds the object and its buffers, while the Vulkan swap chain is made lazily by
 * the first Present that finds a window with a nonzero size, since the dirty flag starts out set.
 * Such a Present rebuilds if dirty, waits for a frame slot, acquires an image, records a scaling
 * blit, then submits and presents under the device's queue mutex. Changes of size, sync mode or
 * buffers only set the dirty flag, which keeps the rebuild in one place.
 */
#include <SDL.h>
#include <SDL_vulkan.h>

#include <algorithm>
#include <cstdio>

#include "standins/d3d12/internal/SwapChainImpl.h"
#include "standins/d3d12/internal/Vulkan.h"

namespace dx::vk
{
namespace
{
// Counts the copies that may be pending on the GPU at once, each with its own command buffer,
// acquire semaphore and fence. It is independent of the number of back buffers.
constexpr uint32_t kFramesInFlight = 2;

// The buffers the engine renders into are textures of our own; presenting copies the current one
// into an image of the window's Vulkan swap chain. Without a window, presenting only flips.
class SwapChainImpl final : public SwapChain
{
public:
    SwapChainImpl(DeviceImpl* pDevice, SDL_Window* pWindow, const SwapChainDesc& desc)
        : m_pDevice(pDevice), m_pWindow(pWindow), m_Desc(desc)
    {
    }

    // Waits for the queue first, because pending copies may still use the objects destroyed here.
    // The swap chain must go before its surface. The null checks let this run after an Initialize
    // that stopped halfway or never had a window.
    ~SwapChainImpl() override
    {
        VkDevice device = m_pDevice->Get();
        {
            std::lock_guard lock(m_pDevice->GetQueueMutex());
            vkQueueWaitIdle(m_pDevice->GetQueue());
        }
        DestroySwapchain();
        for (uint32_t index = 0; index < kFramesInFlight; ++index)
        {
            if (m_Acquired[index])
                vkDestroySemaphore(device, m_Acquired[index], nullptr);
            if (m_Fences[index])
                vkDestroyFence(device, m_Fences[index], nullptr);
        }
        if (m_Pool)
            vkDestroyCommandPool(device, m_Pool, nullptr);
        if (m_Surface)
            vkDestroySurfaceKHR(m_pDevice->GetInstance()->Get(), m_Surface, nullptr);
    }

    // Runs once, before the first Present. Without a window it stops after the buffers, so the
    // Vulkan presentation members stay null. After a failure the object is only fit for
    // destruction, which releases whatever was made so far.
    Result Initialize()
    {
        const Result result = CreateBuffers(m_Desc.m_uiWidth, m_Desc.m_uiHeight, m_Desc.m_Format);
        if (Failed(result) || !m_pWindow)
            return result;
        VkDevice device = m_pDevice->Get();
        // The reasons go to the error stream: the caller only sees "unsupported", and a window that
        // lost its display connection or was made without Vulkan looks the same from there.
        if (!SDL_Vulkan_CreateSurface(m_pWindow, m_pDevice->GetInstance()->Get(), &m_Surface))
        {
            std::fprintf(stderr, "The window gives no Vulkan surface to present to: %s\n", SDL_GetError());
            return kUnsupported;
        }
        VkBool32 bSupported = VK_FALSE;
        // Support depends on the pairing of queue family and surface, so it can only be asked once
        // the surface exists.
        const VkResult support = vkGetPhysicalDeviceSurfaceSupportKHR(
            m_pDevice->GetPhysical(), m_pDevice->GetQueueFamily(), m_Surface, &bSupported);
        if (support != VK_SUCCESS)
            return ToResult(support);
        if (!bSupported)
        {
            std::fprintf(stderr, "The device cannot present to the window's Vulkan surface\n");
            return kUnsupported;
        }
        VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        // Record resets each command buffer on its own, which Vulkan allows only for pools made
        // with this flag.
        pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        pool.queueFamilyIndex = m_pDevice->GetQueueFamily();
        if (vkCreateCommandPool(device, &pool, nullptr, &m_Pool) != VK_SUCCESS)
            return kOutOfMemory;
        VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        allocate.commandPool = m_Pool;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = kFramesInFlight;
        vkAllocateCommandBuffers(device, &allocate, m_Commands);
        for (uint32_t index = 0; index < kFramesInFlight; ++index)
        {
            VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
            vkCreateSemaphore(device, &semaphore, nullptr, &m_Acquired[index]);
            VkFenceCreateInfo fence{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
            // The first Present on each slot waits for its fence before anything was submitted
            // with it; an unsignaled fence would block that wait forever.
            fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
            vkCreateFence(device, &fence, nullptr, &m_Fences[index]);
        }
        return kOk;
    }

    Result Present(uint32_t uiSyncInterval, uint32_t uiFlags) override
    {
        // The flip comes before the early returns, so the index also advances when nothing is
        // shown. With three buffers and index 2, buffer 2 is presented and (2 + 1) % 3 makes
        // buffer 0 current.
        const uint32_t presented = m_uiCurrent;
        m_uiCurrent = (m_uiCurrent + 1) % static_cast<uint32_t>(m_vBuffers.size());
        if (!m_pWindow)
            return kOk;
        const bool bVSync = uiSyncInterval > 0;
        // Tearing counts only with a sync interval of 0; with an interval of 1 the flag is
        // ignored.
        const bool bTearing = !bVSync && (uiFlags & kPresentFlagAllowTearing);
        // The present mode is fixed when a Vulkan swap chain is created, so a change of either
        // setting needs a new one.
        if (bVSync != m_bVSync || bTearing != m_bTearing)
        {
            m_bVSync = bVSync;
            m_bTearing = bTearing;
            m_bDirty = true;
        }
        uint32_t width = 0;
        uint32_t height = 0;
        GetWindowClientSize(m_pWindow, width, height);
        // A swap chain extent may not be zero, so a window without area gets only the flip. A
        // dirty flag set above stays set until a later Present can rebuild.
        if (width == 0 || height == 0)
            return kOk;
        if (width != m_Extent.width || height != m_Extent.height)
            m_bDirty = true;
        if (m_bDirty)
        {
            const Result result = RecreateSwapchain(width, height);
            if (Failed(result))
                return result;
        }
        VkDevice device = m_pDevice->Get();
        // Slots alternate 0, 1, 0, 1. The wait ensures that the slot's previous copy has finished
        // before its command buffer and acquire semaphore are used again.
        const uint32_t frame = m_uiFrame++ % kFramesInFlight;
        vkWaitForFences(device, 1, &m_Fences[frame], VK_TRUE, UINT64_MAX);
        uint32_t image = 0;
        VkResult result = vkAcquireNextImageKHR(device, m_Swapchain, UINT64_MAX, m_Acquired[frame], VK_NULL_HANDLE, &image);
        if (result == VK_ERROR_OUT_OF_DATE_KHR)
        {
            // No image was acquired, so this frame is dropped and the next Present rebuilds. The
            // slot's fence is still signaled and will not block a later wait.
            m_bDirty = true;
            return kOk;
        }
        if (result != VK_SUCCESS && result != VK_SUBOPTIMAL_KHR)
            return ToResult(result);
        // Reset only once an image is in hand: resetting before the early returns above would
        // leave a fence that no submission signals, and the slot's next wait would hang.
        vkResetFences(device, 1, &m_Fences[frame]);
        Record(m_Commands[frame], m_vBuffers[presented]->GetImage(), m_vImages[image]);

        // Only the transfer work touches the acquired image, so earlier stages need not wait for
        // the acquire semaphore.
        const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_TRANSFER_BIT;
        VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
        submit.waitSemaphoreCount = 1;
        submit.pWaitSemaphores = &m_Acquired[frame];
        submit.pWaitDstStageMask = &waitStage;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &m_Commands[frame];
        submit.signalSemaphoreCount = 1;
        // Chosen by image, not by frame slot: the slot's fence covers the submission but not the
        // presentation that waits on this semaphore. Once the same image is acquired again, its
        // earlier presentation has consumed the semaphore.
        submit.pSignalSemaphores = &m_vReady[image];
        VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
        present.waitSemaphoreCount = 1;
        present.pWaitSemaphores = &m_vReady[image];
        present.swapchainCount = 1;
        present.pSwapchains = &m_Swapchain;
        present.pImageIndices = &image;
        {
            // Vulkan requires access to a queue to be serialized by the caller, and the submission
            // must precede the present that waits on its semaphore.
            std::lock_guard lock(m_pDevice->GetQueueMutex());
            result = vkQueueSubmit(m_pDevice->GetQueue(), 1, &submit, m_Fences[frame]);
            if (result != VK_SUCCESS)
            {
                if (result == VK_ERROR_DEVICE_LOST)
                    m_pDevice->MarkLost();
                return ToResult(result);
            }
            result = vkQueuePresentKHR(m_pDevice->GetQueue(), &present);
        }
        // Neither result is an error for the caller; the swap chain no longer matches the surface
        // exactly and is rebuilt by the next Present.
        if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR)
        {
            m_bDirty = true;
            return kOk;
        }
        return ToResult(result);
    }

    uint32_t GetCurrentBackBufferIndex() const override { return m_uiCurrent; }

    // The caller receives its own reference and must release it. The index is checked against the
    // buffers that exist, not against the description.
    Result GetBuffer(uint32_t uiIndex, Resource** ppBuffer) override
    {
        if (!ppBuffer || uiIndex >= m_vBuffers.size())
            return kInvalidArg;
        m_vBuffers[uiIndex]->AddRef();
        *ppBuffer = m_vBuffers[uiIndex].Get();
        return kOk;
    }

    // A count of 0 or an unknown format keeps the present value. The queue is drained first
    // because pending copies may still read the buffers about to be replaced.
    Result ResizeBuffers(uint32_t uiCount, uint32_t uiWidth, uint32_t uiHeight, Format format, uint32_t uiFlags) override
    {
        // Must be stored before CreateBuffers runs, which takes the count from the description.
        m_Desc.m_uiBufferCount = uiCount == 0 ? m_Desc.m_uiBufferCount : uiCount;
        m_Desc.m_uiFlags = uiFlags;
        {
            std::lock_guard lock(m_pDevice->GetQueueMutex());
            vkQueueWaitIdle(m_pDevice->GetQueue());
        }
        m_bDirty = true;
        return CreateBuffers(uiWidth, uiHeight, format == Format::Unknown ? m_Desc.m_Format : format);
    }

private:
    // Fills a local list and swaps it in only when every texture was made, so a failure leaves the
    // old buffers and their size in place. A dimension of 0 gives a texture 1 wide or high, while
    // the description keeps the 0.
    Result CreateBuffers(uint32_t uiWidth, uint32_t uiHeight, Format format)
    {
        if (m_Desc.m_uiBufferCount == 0 || format == Format::Unknown)
            return kInvalidArg;
        std::vector<Ref<ResourceImpl>> buffers;
        HeapProperties heap;
        for (uint32_t index = 0; index < m_Desc.m_uiBufferCount; ++index)
        {
            ResourceImpl* pBuffer = nullptr;
            const Result result = ResourceImpl::Create(
                m_pDevice.Get(), heap,
                ResourceDesc::Texture2D(format, std::max(uiWidth, 1u), std::max(uiHeight, 1u), kResourceFlagAllowRenderTarget),
                &pBuffer);
            if (Failed(result))
                return result;
            Ref<ResourceImpl> pRef;
            pRef.Attach(pBuffer);
            buffers.push_back(pRef);
        }
        m_vBuffers = std::move(buffers);
        m_Desc.m_uiWidth = uiWidth;
        m_Desc.m_uiHeight = uiHeight;
        m_Desc.m_Format = format;
        // The old index could lie past the end of a shorter list, for example 2 after a change
        // from three buffers to two.
        m_uiCurrent = 0;
        return kOk;
    }

    // The caller must have drained the queue. The images belong to the swap chain and vanish with
    // it, so their handles are only forgotten; the semaphores are ours to destroy.
    void DestroySwapchain()
    {
        VkDevice device = m_pDevice->Get();
        for (VkSemaphore semaphore : m_vReady)
            vkDestroySemaphore(device, semaphore, nullptr);
        m_vReady.clear();
        m_vImages.clear();
        if (m_Swapchain)
            vkDestroySwapchainKHR(device, m_Swapchain, nullptr);
        m_Swapchain = VK_NULL_HANDLE;
    }

    // Replaces the Vulkan swap chain and all that is sized by its image count. The dirty flag is
    // cleared only at the end, so after a failure the next Present with a nonzero window size
    // tries again.
    Result RecreateSwapchain(uint32_t uiWidth, uint32_t uiHeight)
    {
        VkDevice device = m_pDevice->Get();
        VkPhysicalDevice physical = m_pDevice->GetPhysical();
        {
            std::lock_guard lock(m_pDevice->GetQueueMutex());
            vkQueueWaitIdle(m_pDevice->GetQueue());
        }
        VkSurfaceCapabilitiesKHR capabilities{};
        vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, m_Surface, &capabilities);
        // Images are filled by a blit alone, which needs transfer-destination usage.
        if (!(capabilities.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT))
            return kUnsupported;
        uint32_t count = 0;
        vkGetPhysicalDeviceSurfaceFormatsKHR(physical, m_Surface, &count, nullptr);
        std::vector<VkSurfaceFormatKHR> formats(count);
        vkGetPhysicalDeviceSurfaceFormatsKHR(physical, m_Surface, &count, formats.data());
        if (formats.empty())
            return kUnsupported;
        // The first 8-bit UNORM format wins, otherwise the first one listed. Blitting into an sRGB
        // format would encode the values again on the way.
        VkSurfaceFormatKHR chosen = formats[0];
        for (const VkSurfaceFormatKHR& format : formats)
            if (format.format == VK_FORMAT_B8G8R8A8_UNORM || format.format == VK_FORMAT_R8G8B8A8_UNORM)
            {
                chosen = format;
                break;
            }
        vkGetPhysicalDeviceSurfacePresentModesKHR(physical, m_Surface, &count, nullptr);
        std::vector<VkPresentModeKHR> modes(count);
        vkGetPhysicalDeviceSurfacePresentModesKHR(physical, m_Surface, &count, modes.data());
        auto has = [&modes](VkPresentModeKHR mode) { return std::find(modes.begin(), modes.end(), mode) != modes.end(); };
        // FIFO is the one mode that Vulkan guarantees for presentable surfaces, so it needs no
        // check. With sync off and only FIFO and IMMEDIATE listed, IMMEDIATE is taken even without
        // tearing; if MAILBOX is listed too, it comes first.
        VkPresentModeKHR mode = VK_PRESENT_MODE_FIFO_KHR;
        if (!m_bVSync)
        {
            if (m_bTearing && has(VK_PRESENT_MODE_IMMEDIATE_KHR))
                mode = VK_PRESENT_MODE_IMMEDIATE_KHR;
            else if (has(VK_PRESENT_MODE_MAILBOX_KHR))
                mode = VK_PRESENT_MODE_MAILBOX_KHR;
            else if (has(VK_PRESENT_MODE_IMMEDIATE_KHR))
                mode = VK_PRESENT_MODE_IMMEDIATE_KHR;
        }
        VkExtent2D extent{uiWidth, uiHeight};
        // A width of UINT32_MAX means that the surface takes its size from the swap chain;
        // otherwise the surface dictates the extent and the window size is set aside.
        if (capabilities.currentExtent.width != UINT32_MAX)
            extent = capabilities.currentExtent;
        extent.width = std::clamp(extent.width, capabilities.minImageExtent.width, capabilities.maxImageExtent.width);
        extent.height = std::clamp(extent.height, capabilities.minImageExtent.height, capabilities.maxImageExtent.height);
        // A maximum of 0 means no limit. A minimum of 1 without limit gives 2 images, a minimum of
        // 3 gives 3, and a maximum of 1 brings the count down to 1.
        uint32_t images = std::max(capabilities.minImageCount, 2u);
        if (capabilities.maxImageCount > 0)
            images = std::min(images, capabilities.maxImageCount);

        VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
        info.surface = m_Surface;
        info.minImageCount = images;
        info.imageFormat = chosen.format;
        info.imageColorSpace = chosen.colorSpace;
        info.imageExtent = extent;
        info.imageArrayLayers = 1;
        info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
        info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
        info.preTransform = capabilities.currentTransform;
        info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
        info.presentMode = mode;
        info.clipped = VK_TRUE;
        info.oldSwapchain = m_Swapchain;
        VkSwapchainKHR swapchain = VK_NULL_HANDLE;
        const VkResult result = vkCreateSwapchainKHR(device, &info, nullptr, &swapchain);
        // The old swap chain had to live until here because creation refers to it. It goes even if
        // creation failed, since being passed as the old one retires it either way.
        DestroySwapchain();
        if (result != VK_SUCCESS)
            return ToResult(result);
        m_Swapchain = swapchain;
        m_Extent = extent;
        // The driver may make more images than requested, so the real count is read back.
        vkGetSwapchainImagesKHR(device, m_Swapchain, &count, nullptr);
        m_vImages.resize(count);
        vkGetSwapchainImagesKHR(device, m_Swapchain, &count, m_vImages.data());
        m_vReady.resize(count);
        for (VkSemaphore& semaphore : m_vReady)
        {
            VkSemaphoreCreateInfo semaphoreInfo{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
            vkCreateSemaphore(device, &semaphoreInfo, nullptr, &semaphore);
        }
        m_bDirty = false;
        return kOk;
    }

    // Records the whole copy for one frame. The command buffer must no longer be pending, which
    // the fence wait in Present ensures.
    void Record(VkCommandBuffer commands, VkImage source, VkImage target)
    {
        vkResetCommandBuffer(commands, 0);
        VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(commands, &begin);
        // Makes earlier writes on the queue visible to the blit. The source is read in the GENERAL
        // layout, so it needs no layout change, only this memory barrier.
        VkMemoryBarrier memory{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
        memory.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
        memory.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
        VkImageMemoryBarrier toTransfer{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
        toTransfer.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        // Discards the image's old contents, which is fine because the blit covers the whole
        // extent.
        toTransfer.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        toTransfer.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        toTransfer.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toTransfer.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toTransfer.image = target;
        toTransfer.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 1,
                             &memory, 0, nullptr, 1, &toTransfer);
        VkImageBlit blit{};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        // Repeats the lower bound of 1 from CreateBuffers, so the region matches the real texture
        // size.
        blit.srcOffsets[1] = {static_cast<int32_t>(std::max(m_Desc.m_uiWidth, 1u)),
                              static_cast<int32_t>(std::max(m_Desc.m_uiHeight, 1u)), 1};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        // Source and target sizes may differ: a 1280x720 buffer is stretched with linear filtering
        // over a 1920x1080 image, without keeping the aspect ratio.
        blit.dstOffsets[1] = {static_cast<int32_t>(m_Extent.width), static_cast<int32_t>(m_Extent.height), 1};
        vkCmdBlitImage(commands, source, VK_IMAGE_LAYOUT_GENERAL, target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit,
                       VK_FILTER_LINEAR);
        VkImageMemoryBarrier toPresent = toTransfer;
        toPresent.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        // Nothing later in this queue reads the image; the ready semaphore orders the copy before
        // the presentation.
        toPresent.dstAccessMask = 0;
        toPresent.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        toPresent.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0,
                             nullptr, 0, nullptr, 1, &toPresent);
        vkEndCommandBuffer(commands);
    }

    Ref<DeviceImpl> m_pDevice;
    // Not owned, and must outlive this object. Null means that presenting only flips.
    SDL_Window* m_pWindow;
    SwapChainDesc m_Desc;
    std::vector<Ref<ResourceImpl>> m_vBuffers;
    // Index of the buffer to render into next; Present shows it and moves on.
    uint32_t m_uiCurrent = 0;

    VkSurfaceKHR m_Surface = VK_NULL_HANDLE;
    VkSwapchainKHR m_Swapchain = VK_NULL_HANDLE;
    // Size of the images actually created, compared with the window size to notice a resize.
    VkExtent2D m_Extent{0, 0};
    std::vector<VkImage> m_vImages;
    // Indexed by swap chain image, unlike m_Acquired and m_Fences, which are indexed by frame
    // slot.
    std::vector<VkSemaphore> m_vReady;
    VkCommandPool m_Pool = VK_NULL_HANDLE;
    VkCommandBuffer m_Commands[kFramesInFlight] = {};
    VkSemaphore m_Acquired[kFramesInFlight] = {};
    VkFence m_Fences[kFramesInFlight] = {};
    uint64_t m_uiFrame = 0;
    bool m_bVSync = true;
    bool m_bTearing = false;
    bool m_bDirty = true;
};
} // namespace

// The window must be an SDL_Window or null. The output pointer is written only on success.
Result CreateSwapChain(CommandQueue* pQueue, void* pWindow, const SwapChainDesc& desc, SwapChain** ppSwapChain)
{
    DeviceImpl* pDevice = DeviceOfQueue(pQueue);
    if (!pDevice || !ppSwapChain || desc.m_uiBufferCount == 0)
        return kInvalidArg;
    Ref<SwapChainImpl> pSwapChain;
    pSwapChain.Attach(new SwapChainImpl(pDevice, static_cast<SDL_Window*>(pWindow), desc));
    const Result result = pSwapChain->Initialize();
    if (Failed(result))
        return result;
    // This reference is the caller's; the local one ends with this function.
    pSwapChain->AddRef();
    *ppSwapChain = pSwapChain.Get();
    return kOk;
}
} // namespace dx::vk

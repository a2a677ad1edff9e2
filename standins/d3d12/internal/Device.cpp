/*
 * Implements a Direct3D 12 style device on top of Vulkan 1.3: device start-up, committed buffers
 * and textures, descriptor heaps and the views written into them. Buffers and heaps get made-up
 * 64-bit addresses, kept in two ordered maps under m_AddressMutex, and the view methods turn a
 * handle or address back into a slot or resource through those maps. A resource gets its memory
 * from FindMemoryType, and a new texture is cleared through RunImmediate, which blocks on the one
 * queue under m_QueueMutex. The device must therefore have its memory properties, queue and
 * command pool in place before it creates a resource, its own placeholder resources included.
 */
#include <algorithm>
#include <cstring>

#include "standins/d3d12/internal/Vulkan.h"

namespace dx::vk
{
// Listing Unknown instead of a default label lets the compiler warn when a new enumerator has no
// case. VK_FORMAT_UNDEFINED is the failure value, which ResourceImpl::Create turns into
// kInvalidArg for textures. A new format must be known to FormatBytes as well, since footprints
// and buffer views take their sizes from there.
VkFormat ToVkFormat(Format format)
{
    switch (format)
    {
    case Format::R32G32B32A32Float:
        return VK_FORMAT_R32G32B32A32_SFLOAT;
    case Format::R32G32B32Float:
        return VK_FORMAT_R32G32B32_SFLOAT;
    case Format::R32G32Float:
        return VK_FORMAT_R32G32_SFLOAT;
    case Format::R8G8B8A8Unorm:
        return VK_FORMAT_R8G8B8A8_UNORM;
    case Format::R8G8B8A8Uint:
        return VK_FORMAT_R8G8B8A8_UINT;
    case Format::D32Float:
        return VK_FORMAT_D32_SFLOAT;
    case Format::R32Float:
        return VK_FORMAT_R32_SFLOAT;
    case Format::R32Uint:
        return VK_FORMAT_R32_UINT;
    case Format::R16Uint:
        return VK_FORMAT_R16_UINT;
    case Format::R8Unorm:
        return VK_FORMAT_R8_UNORM;
    case Format::B8G8R8A8Unorm:
        return VK_FORMAT_B8G8R8A8_UNORM;
    case Format::Unknown:
        break;
    }
    return VK_FORMAT_UNDEFINED;
}

// MakeImageView and MakeBufferView each set one of the two handles, so the other stays null and is
// skipped. The object keeps only the raw device handle, not a reference, so it has to be gone
// before vkDestroyDevice runs.
ViewObject::~ViewObject()
{
    if (m_ImageView)
        vkDestroyImageView(m_Device, m_ImageView, nullptr);
    if (m_BufferView)
        vkDestroyBufferView(m_Device, m_BufferView, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Device
// ---------------------------------------------------------------------------------------------------
Result DeviceImpl::Create(Instance* pInstance, VkPhysicalDevice physical,
                          std::shared_ptr<std::atomic<uint64_t>> pUsage, DeviceImpl** ppDevice)
{
    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &familyCount, families.data());
    // familyCount doubles as the "not found" mark, being one past the last valid index. The first
    // family with graphics support wins; Vulkan guarantees that such a family can also do
    // transfers, which the clears in ResourceImpl::Create rely on.
    uint32_t family = familyCount;
    for (uint32_t index = 0; index < familyCount; ++index)
        if (families[index].queueFlags & VK_QUEUE_GRAPHICS_BIT)
        {
            family = index;
            break;
        }
    if (family == familyCount)
        return kUnsupported;

    // The query fills both structures, because available13 hangs on the pNext chain of available.
    // Dynamic rendering is the one feature the device cannot do without, so its absence ends
    // creation here, before anything needs to be freed.
    VkPhysicalDeviceVulkan13Features available13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    VkPhysicalDeviceFeatures2 available{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &available13};
    vkGetPhysicalDeviceFeatures2(physical, &available);
    if (!available13.dynamicRendering)
        return kUnsupported;

    VkPhysicalDeviceVulkan13Features enabled13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    enabled13.dynamicRendering = VK_TRUE;
    VkPhysicalDeviceFeatures2 enabled{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &enabled13};
    const VkPhysicalDeviceFeatures& has = available.features;
    VkPhysicalDeviceFeatures& use = enabled.features;
    // vkCreateDevice fails if it is asked for a feature the hardware lacks, so each optional
    // feature is copied from what was reported and simply stays off where it is missing.
    use.fillModeNonSolid = has.fillModeNonSolid;
    use.depthClamp = has.depthClamp;
    use.independentBlend = has.independentBlend;
    use.shaderSampledImageArrayDynamicIndexing = has.shaderSampledImageArrayDynamicIndexing;
    use.shaderStorageImageReadWithoutFormat = has.shaderStorageImageReadWithoutFormat;
    use.shaderStorageImageWriteWithoutFormat = has.shaderStorageImageWriteWithoutFormat;
    use.fragmentStoresAndAtomics = has.fragmentStoresAndAtomics;
    use.vertexPipelineStoresAndAtomics = has.vertexPipelineStoresAndAtomics;

    uint32_t extensionCount = 0;
    vkEnumerateDeviceExtensionProperties(physical, nullptr, &extensionCount, nullptr);
    std::vector<VkExtensionProperties> extensionList(extensionCount);
    vkEnumerateDeviceExtensionProperties(physical, nullptr, &extensionCount, extensionList.data());
    // The shader compiler marks inputs with their HLSL semantics, which the pipelines read back.
    static const char* const kWanted[] = {VK_KHR_SWAPCHAIN_EXTENSION_NAME, VK_GOOGLE_HLSL_FUNCTIONALITY_1_EXTENSION_NAME,
                                          VK_GOOGLE_DECORATE_STRING_EXTENSION_NAME};
    // An unsupported name would make vkCreateDevice fail, so only the wanted extensions the driver
    // lists are passed on. One that is missing is dropped without an error. The stored pointers
    // refer to static strings and stay valid through device creation.
    std::vector<const char*> extensions;
    for (const char* pWanted : kWanted)
        for (const VkExtensionProperties& property : extensionList)
            if (std::strcmp(property.extensionName, pWanted) == 0)
                extensions.push_back(pWanted);

    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queueInfo.queueFamilyIndex = family;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    // The features travel on the pNext chain as VkPhysicalDeviceFeatures2. Vulkan then requires
    // pEnabledFeatures to stay null, so do not set both.
    VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO, &enabled};
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queueInfo;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    VkDevice device = VK_NULL_HANDLE;
    const VkResult result = vkCreateDevice(physical, &info, nullptr, &device);
    if (result != VK_SUCCESS)
        return ToResult(result);

    // From here on the object owns the VkDevice, so a later failure has to go through Release and
    // not through a bare return, or the device would leak.
    DeviceImpl* pDevice = new DeviceImpl();
    pDevice->m_pInstance = Ref<Instance>(pInstance);
    pDevice->m_Physical = physical;
    pDevice->m_Device = device;
    pDevice->m_uiQueueFamily = family;
    pDevice->m_pMemoryUsage = std::move(pUsage);
    vkGetPhysicalDeviceProperties(physical, &pDevice->m_Properties);
    vkGetPhysicalDeviceMemoryProperties(physical, &pDevice->m_MemoryProperties);
    vkGetDeviceQueue(device, family, 0, &pDevice->m_Queue);
    VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = family;
    vkCreateCommandPool(device, &poolInfo, nullptr, &pDevice->m_ImmediatePool);
    // This has to come last. Creating the placeholders calls FindMemoryType, which reads
    // m_MemoryProperties, and RunImmediate, which needs m_Queue and m_ImmediatePool.
    const Result dummies = pDevice->CreateDummies();
    if (Failed(dummies))
    {
        // The destructor tests each placeholder view for null, and resetting an empty reference
        // does nothing, so it copes with a device whose placeholders were only partly made.
        pDevice->Release();
        return dummies;
    }
    *ppDevice = pDevice;
    return kOk;
}

DeviceImpl::~DeviceImpl()
{
    if (!m_Device)
        return;
    // Vulkan forbids destroying objects that pending work still uses, so the queue is drained
    // before the first destroy call.
    vkDeviceWaitIdle(m_Device);
    if (m_DummyView2D)
        vkDestroyImageView(m_Device, m_DummyView2D, nullptr);
    if (m_DummyView3D)
        vkDestroyImageView(m_Device, m_DummyView3D, nullptr);
    if (m_DummyTexelView)
        vkDestroyBufferView(m_Device, m_DummyTexelView, nullptr);
    if (m_DummyStorageView)
        vkDestroyBufferView(m_Device, m_DummyStorageView, nullptr);
    // These are reset by hand because members are otherwise destroyed after this body, when the
    // VkDevice is already gone, and ~ResourceImpl still needs that handle to free its buffer,
    // image and memory. The views above go first, since they refer to these resources.
    m_pDummyBuffer.Reset();
    m_pDummyImage2D.Reset();
    m_pDummyImage3D.Reset();
    vkDestroyCommandPool(m_Device, m_ImmediatePool, nullptr);
    vkDestroyDevice(m_Device, nullptr);
}

Result DeviceImpl::CreateDummies()
{
    // The dummies do not hold the device: it owns them and drops them first.
    HeapProperties heap;
    // Passing false for bHoldDevice avoids a cycle: a placeholder that held a reference to the
    // device that owns it would keep the count from reaching zero. Each result is attached as soon
    // as it exists, so an early return leaves it to the destructor.
    ResourceImpl* pBuffer = nullptr;
    Result result = ResourceImpl::Create(this, heap, ResourceDesc::Buffer(256), &pBuffer, false);
    if (Failed(result))
        return result;
    m_pDummyBuffer.Attach(pBuffer);
    ResourceImpl* pImage = nullptr;
    result = ResourceImpl::Create(this, heap, ResourceDesc::Texture2D(Format::R8G8B8A8Unorm, 1, 1, kResourceFlagAllowUnorderedAccess), &pImage, false);
    if (Failed(result))
        return result;
    m_pDummyImage2D.Attach(pImage);
    // The volume starts as a 1x1 2D description and only its dimension is changed, which makes
    // ResourceImpl::Create take the 3D image path with the same format and flags.
    ResourceDesc volume = ResourceDesc::Texture2D(Format::R8G8B8A8Unorm, 1, 1, kResourceFlagAllowUnorderedAccess);
    volume.m_Dimension = ResourceDimension::Texture3D;
    result = ResourceImpl::Create(this, heap, volume, &pImage, false);
    if (Failed(result))
        return result;
    m_pDummyImage3D.Attach(pImage);

    VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    view.format = VK_FORMAT_R8G8B8A8_UNORM;
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    view.image = m_pDummyImage2D->GetImage();
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    vkCreateImageView(m_Device, &view, nullptr, &m_DummyView2D);
    view.image = m_pDummyImage3D->GetImage();
    view.viewType = VK_IMAGE_VIEW_TYPE_3D;
    vkCreateImageView(m_Device, &view, nullptr, &m_DummyView3D);
    VkBufferViewCreateInfo bufferView{VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO};
    bufferView.buffer = m_pDummyBuffer->GetBuffer();
    bufferView.format = VK_FORMAT_R8G8B8A8_UNORM;
    bufferView.range = VK_WHOLE_SIZE;
    vkCreateBufferView(m_Device, &bufferView, nullptr, &m_DummyTexelView);
    // Typed storage buffers are read as 32-bit words (the shader compiler gives them no format of
    // their own), so an empty slot must hold words too.
    bufferView.format = VK_FORMAT_R32_UINT;
    vkCreateBufferView(m_Device, &bufferView, nullptr, &m_DummyStorageView);
    return kOk;
}

// Returns the first allowed type that has both the required and the preferred flags, else the
// first that has the required ones, else -1. For example, uiTypeBits 0b1010 allows types 1 and 3:
// if both meet the requirement but only 3 has the preferred flags, the result is 3; if neither has
// them, it is 1.
int32_t DeviceImpl::FindMemoryType(uint32_t uiTypeBits, VkMemoryPropertyFlags required,
                                   VkMemoryPropertyFlags preferred) const
{
    int32_t fallback = -1;
    for (uint32_t index = 0; index < m_MemoryProperties.memoryTypeCount; ++index)
    {
        if (!(uiTypeBits & (1u << index)))
            continue;
        const VkMemoryPropertyFlags flags = m_MemoryProperties.memoryTypes[index].propertyFlags;
        if ((flags & required) != required)
            continue;
        if ((flags & preferred) == preferred)
            return static_cast<int32_t>(index);
        // Only the first match is kept, because Vulkan orders memory types so that, among
        // otherwise comparable ones, the earlier is the better choice.
        if (fallback < 0)
            fallback = static_cast<int32_t>(index);
    }
    return fallback;
}

// Records through the callback, submits and blocks until the GPU has finished, so whatever the
// callback used may be destroyed as soon as this returns. It costs a full round trip per call, and
// each texture creation pays it once.
Result DeviceImpl::RunImmediate(const std::function<void(VkCommandBuffer)>& record)
{
    // The lock covers the command pool as well as the queue, since Vulkan wants both externally
    // synchronised. It is held while the callback runs, so a callback must not call RunImmediate
    // or create a texture: that would lock the same mutex twice.
    std::lock_guard lock(m_QueueMutex);
    VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocate.commandPool = m_ImmediatePool;
    allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocate.commandBufferCount = 1;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkResult result = vkAllocateCommandBuffers(m_Device, &allocate, &commands);
    if (result != VK_SUCCESS)
        return ToResult(result);
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commands, &begin);
    record(commands);
    vkEndCommandBuffer(commands);
    VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    VkFence fence = VK_NULL_HANDLE;
    vkCreateFence(m_Device, &fenceInfo, nullptr, &fence);
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    result = vkQueueSubmit(m_Queue, 1, &submit, fence);
    // The wait is skipped when the submit failed, because the fence would then never be signalled
    // and the infinite timeout would hang.
    if (result == VK_SUCCESS)
        result = vkWaitForFences(m_Device, 1, &fence, VK_TRUE, UINT64_MAX);
    vkDestroyFence(m_Device, fence, nullptr);
    vkFreeCommandBuffers(m_Device, m_ImmediatePool, 1, &commands);
    // A lost device is remembered in m_bLost in addition to being returned. Other errors are only
    // returned to the caller.
    if (result == VK_ERROR_DEVICE_LOST)
        m_bLost = true;
    return ToResult(result);
}

// Gives a buffer an address range that exists only in this map; it is not a Vulkan device address.
// Addresses only grow and are not handed out again, so one kept from a destroyed buffer finds
// nothing instead of a newer buffer.
GpuVirtualAddress DeviceImpl::RegisterBuffer(ResourceImpl* pBuffer, uint64_t uiBytes)
{
    std::lock_guard lock(m_AddressMutex);
    const GpuVirtualAddress address = m_NextAddress;
    // A gap after every buffer keeps a one-past-the-end address from naming the next buffer.
    m_NextAddress += (uiBytes + 0x1ffffull) & ~0xffffull;
    m_mBuffers[address] = {pBuffer, uiBytes};
    return address;
}

void DeviceImpl::UnregisterBuffer(GpuVirtualAddress address)
{
    std::lock_guard lock(m_AddressMutex);
    m_mBuffers.erase(address);
}

// Resolves any address inside a buffer, not just its start. upper_bound gives the first buffer
// that starts after the address, so the one before it is the only candidate. With 256 bytes
// registered at A, A+255 yields offset 255 and A+256 yields null. uiOffset is meaningful only when
// the result is not null.
ResourceImpl* DeviceImpl::FindBuffer(GpuVirtualAddress address, uint64_t& uiOffset)
{
    std::lock_guard lock(m_AddressMutex);
    auto found = m_mBuffers.upper_bound(address);
    if (found == m_mBuffers.begin())
        return nullptr;
    --found;
    uiOffset = address - found->first;
    if (uiOffset >= found->second.second)
        return nullptr;
    return found->second.first;
}

// Reserves one increment more than the heap has slots, so the handle just past the end does not
// equal the base of the next heap. A heap of 4 slots takes 5 increments, and the cast keeps the
// product in 64 bits.
uint64_t DeviceImpl::RegisterHeap(DescriptorHeapImpl* pHeap, uint32_t uiCount)
{
    std::lock_guard lock(m_AddressMutex);
    const uint64_t base = m_uiNextHeapBase;
    m_uiNextHeapBase += (static_cast<uint64_t>(uiCount) + 1) * kDescriptorIncrement;
    m_mHeaps[base] = {pHeap, uiCount};
    return base;
}

void DeviceImpl::UnregisterHeap(uint64_t uiBase)
{
    std::lock_guard lock(m_AddressMutex);
    m_mHeaps.erase(uiBase);
}

// Same search as FindBuffer, over heaps. The result points into the heap's own slot vector, so it
// is usable only while that heap lives and its vector is not resized.
Descriptor* DeviceImpl::FindDescriptor(uint64_t uiHandle)
{
    std::lock_guard lock(m_AddressMutex);
    auto found = m_mHeaps.upper_bound(uiHandle);
    if (found == m_mHeaps.begin())
        return nullptr;
    --found;
    const uint64_t offset = uiHandle - found->first;
    // A handle must fall exactly on a slot. In a heap of 4 slots, base plus 3 increments is the
    // last valid handle, base plus 4 lands in the spare increment and gives null, and so does a
    // handle between two slots.
    if (offset % kDescriptorIncrement != 0 || offset / kDescriptorIncrement >= found->second.second)
        return nullptr;
    return &found->second.first->GetSlots()[offset / kDescriptorIncrement];
}

Result DeviceImpl::CreateDescriptorHeap(DescriptorHeapType type, uint32_t uiCount, uint32_t uiFlags,
                                        DescriptorHeap** ppHeap)
{
    if (!ppHeap || uiCount == 0)
        return kInvalidArg;
    *ppHeap = new DescriptorHeapImpl(this, type, uiCount, (uiFlags & kDescriptorHeapFlagShaderVisible) != 0);
    return kOk;
}

DescriptorHeapImpl::DescriptorHeapImpl(DeviceImpl* pDevice, DescriptorHeapType type, uint32_t uiCount,
                                       bool bShaderVisible)
    : m_pDeviceRef(pDevice), m_Type(type), m_bShaderVisible(bShaderVisible), m_vSlots(uiCount)
{
    // Registration waits until the slots exist, because from this moment FindDescriptor can reach
    // them through the map.
    m_uiBase = pDevice->RegisterHeap(this, uiCount);
}

// The map entry goes before the slots do, since members are destroyed after this body. A lookup
// made later therefore cannot land in freed slots.
DescriptorHeapImpl::~DescriptorHeapImpl() { m_pDeviceRef->UnregisterHeap(m_uiBase); }

RootSignatureImpl::RootSignatureImpl(DeviceImpl* pDevice) : m_pDeviceRef(pDevice) {}

RootSignatureImpl::~RootSignatureImpl()
{
    // m_pDeviceRef is a member and is released only after this body, so the device is still alive
    // while the samplers are destroyed.
    for (VkSampler sampler : m_vStaticSamplers)
        vkDestroySampler(m_pDeviceRef->Get(), sampler, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Views
// ---------------------------------------------------------------------------------------------------
namespace
{
std::shared_ptr<ViewObject> MakeImageView(DeviceImpl* pDevice, ResourceImpl* pResource, Format format, uint32_t uiMip,
                                          uint32_t uiMips)
{
    const ResourceDesc& desc = pResource->GetDesc();
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = pResource->GetImage();
    info.viewType = desc.m_Dimension == ResourceDimension::Texture3D ? VK_IMAGE_VIEW_TYPE_3D : VK_IMAGE_VIEW_TYPE_2D;
    // Unknown means "use the resource's own format", as it does in the view descriptions.
    info.format = ToVkFormat(format == Format::Unknown ? desc.m_Format : format);
    // At least one mip level is requested because Vulkan rejects an empty range. The view covers
    // array layer 0 only.
    info.subresourceRange = {pResource->GetAspect(), uiMip, std::max(uiMips, 1u), 0, 1};
    auto pView = std::make_shared<ViewObject>();
    pView->m_Device = pDevice->Get();
    // On failure the null result ends up in the descriptor's m_pView, since the view methods
    // return nothing and cannot report the error.
    if (vkCreateImageView(pDevice->Get(), &info, nullptr, &pView->m_ImageView) != VK_SUCCESS)
        return nullptr;
    return pView;
}

std::shared_ptr<ViewObject> MakeBufferView(DeviceImpl* pDevice, ResourceImpl* pResource, Format format,
                                           uint64_t uiOffset, uint64_t uiRange)
{
    VkBufferViewCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO};
    info.buffer = pResource->GetBuffer();
    info.format = ToVkFormat(format);
    info.offset = uiOffset;
    info.range = uiRange;
    auto pView = std::make_shared<ViewObject>();
    pView->m_Device = pDevice->Get();
    if (vkCreateBufferView(pDevice->Get(), &info, nullptr, &pView->m_BufferView) != VK_SUCCESS)
        return nullptr;
    return pView;
}

// Fills a buffer descriptor: typed views get a texel view, structured ones a byte range.
void FillBufferDescriptor(DeviceImpl* pDevice, Descriptor& slot, ResourceImpl* pResource, Format format,
                          uint64_t uiFirst, uint32_t uiCount, uint32_t uiStride)
{
    // A typed view counts in texels of its format, a structured one in strides, and the format
    // decides when both are given.
    const uint64_t elementBytes = format != Format::Unknown ? FormatBytes(format) : uiStride;
    const uint64_t bufferBytes = pResource->GetDesc().m_uiWidth;
    // Offset and range are clamped so the view stays within the buffer. With 256 bytes and a
    // stride of 16, first element 12 and count 8 give offset 192 and range min(128, 64) = 64.
    // First element 20 would start at 320, so the offset becomes 256 and the range 0.
    slot.m_uiOffset = std::min(uiFirst * elementBytes, bufferBytes);
    slot.m_uiRange = std::min<uint64_t>(uiCount * elementBytes, bufferBytes - slot.m_uiOffset);
    slot.m_uiStride = uiStride;
    slot.m_Dimension = ViewDimension::Buffer;
    slot.m_Format = format;
    // Vulkan does not allow a buffer view of zero bytes, so an empty typed range gets no view
    // object.
    if (format != Format::Unknown && slot.m_uiRange > 0)
        slot.m_pView = MakeBufferView(pDevice, pResource, format, slot.m_uiOffset, slot.m_uiRange);
}

// The two overloads let one template serve both view kinds. The choice follows the static type of
// the pointer, so it works for a null description too, which for a shader resource means all mip
// levels the resource was described with.
uint32_t ViewMipLevels(const ShaderResourceViewDesc* pDesc, const ResourceImpl& resource)
{
    return pDesc ? pDesc->m_uiMipLevels : resource.GetDesc().m_uiMipLevels;
}

// Unordered access reaches one mip level.
uint32_t ViewMipLevels(const UnorderedAccessViewDesc*, const ResourceImpl&) { return 1; }

// Shader-resource and unordered-access views take one form: a buffer range, or an image view of the
// resource's own format unless the description names another.
template <typename ViewDesc>
void FillResourceViewDescriptor(DeviceImpl* pDevice, Descriptor* pSlot, Descriptor::Kind kind, Resource* pResource,
                                const ViewDesc* pDesc)
{
    if (!pSlot)
        return;
    *pSlot = Descriptor();
    ResourceImpl* pImpl = static_cast<ResourceImpl*>(pResource);
    // The slot was reset just above, which drops its former resource and view. A null resource
    // thus leaves an empty slot, the way to clear a descriptor.
    if (!pImpl)
        return;
    pSlot->m_Kind = kind;
    pSlot->m_pResource = Ref<ResourceImpl>(pImpl);
    if (pImpl->IsBuffer())
    {
        // Without a description there is no element range to compute, so a buffer slot then
        // records only its kind and resource.
        if (pDesc)
            FillBufferDescriptor(pDevice, *pSlot, pImpl, pDesc->m_Format, pDesc->m_uiFirstElement, pDesc->m_uiNumElements,
                                 pDesc->m_uiStructureByteStride);
        return;
    }
    const Format format = pDesc && pDesc->m_Format != Format::Unknown ? pDesc->m_Format : pImpl->GetDesc().m_Format;
    pSlot->m_Format = format;
    pSlot->m_Dimension = pImpl->GetDesc().m_Dimension == ResourceDimension::Texture3D ? ViewDimension::Texture3D
                                                                                      : ViewDimension::Texture2D;
    pSlot->m_pView = MakeImageView(pDevice, pImpl, format, 0, ViewMipLevels(pDesc, *pImpl));
}
} // namespace

void DeviceImpl::CreateShaderResourceView(Resource* pResource, const ShaderResourceViewDesc* pDesc,
                                          CpuDescriptorHandle destination)
{
    FillResourceViewDescriptor(this, FindDescriptor(destination.m_uiPtr), Descriptor::Kind::Srv, pResource, pDesc);
}

void DeviceImpl::CreateUnorderedAccessView(Resource* pResource, const UnorderedAccessViewDesc* pDesc,
                                           CpuDescriptorHandle destination)
{
    FillResourceViewDescriptor(this, FindDescriptor(destination.m_uiPtr), Descriptor::Kind::Uav, pResource, pDesc);
}

void DeviceImpl::CreateConstantBufferView(const ConstantBufferViewDesc& desc, CpuDescriptorHandle destination)
{
    Descriptor* pSlot = FindDescriptor(destination.m_uiPtr);
    if (!pSlot)
        return;
    *pSlot = Descriptor();
    uint64_t offset = 0;
    // The description names the buffer by address, so the resource and the offset inside it come
    // from the address map. An address outside all buffers leaves the slot empty.
    ResourceImpl* pImpl = FindBuffer(desc.m_BufferLocation, offset);
    if (!pImpl)
        return;
    pSlot->m_Kind = Descriptor::Kind::Cbv;
    pSlot->m_pResource = Ref<ResourceImpl>(pImpl);
    pSlot->m_uiOffset = offset;
    // The subtraction cannot wrap, because FindBuffer only succeeds for an offset below the
    // registered size, which is the same m_uiWidth. A 256-byte view at offset 192 of a 256-byte
    // buffer is cut to 64 bytes.
    pSlot->m_uiRange = std::min<uint64_t>(desc.m_uiSizeInBytes, pImpl->GetDesc().m_uiWidth - offset);
    pSlot->m_Dimension = ViewDimension::Buffer;
}

void DeviceImpl::CreateRenderTargetView(Resource* pResource, const RenderTargetViewDesc* pDesc,
                                        CpuDescriptorHandle destination)
{
    // A missing description stands for the resource's own format and mip level 0;
    // WriteAttachmentView replaces Unknown with the real format.
    WriteAttachmentView(Descriptor::Kind::Rtv, pResource, pDesc ? pDesc->m_Format : Format::Unknown,
                        pDesc ? pDesc->m_uiMipSlice : 0, destination);
}

void DeviceImpl::CreateDepthStencilView(Resource* pResource, const DepthStencilViewDesc* pDesc,
                                        CpuDescriptorHandle destination)
{
    WriteAttachmentView(Descriptor::Kind::Dsv, pResource, pDesc ? pDesc->m_Format : Format::Unknown,
                        pDesc ? pDesc->m_uiMipSlice : 0, destination);
}

void DeviceImpl::WriteAttachmentView(Descriptor::Kind kind, Resource* pResource, Format format, uint32_t uiMipSlice,
                                     CpuDescriptorHandle destination)
{
    Descriptor* pSlot = FindDescriptor(destination.m_uiPtr);
    ResourceImpl* pImpl = static_cast<ResourceImpl*>(pResource);
    if (!pSlot)
        return;
    *pSlot = Descriptor();
    // Buffers cannot be attachments here, so a buffer leaves the slot empty just as a null
    // resource does.
    if (!pImpl || pImpl->IsBuffer())
        return;
    pSlot->m_Kind = kind;
    pSlot->m_pResource = Ref<ResourceImpl>(pImpl);
    pSlot->m_Format = format != Format::Unknown ? format : pImpl->GetDesc().m_Format;
    // An attachment view has exactly one mip level, as Vulkan requires for rendering, so
    // uiMipSlice picks the level and the count is fixed at 1.
    pSlot->m_pView = MakeImageView(this, pImpl, pSlot->m_Format, uiMipSlice, 1);
}

// Describes how the top mip level of a texture is laid out in a buffer for copying. Either output
// pointer may be null.
void DeviceImpl::GetCopyableFootprints(const ResourceDesc& desc, uint64_t uiBaseOffset,
                                       PlacedSubresourceFootprint* pLayout, uint64_t* pTotalBytes) const
{
    const uint32_t width = static_cast<uint32_t>(desc.m_uiWidth);
    const uint32_t depth = desc.m_Dimension == ResourceDimension::Texture3D ? desc.m_uiDepthOrArraySize : 1;
    const uint32_t rowBytes = width * FormatBytes(desc.m_Format);
    // Rounds the row up to the next multiple of the alignment. Taking 256 as an example alignment,
    // 400 bytes of texels give a pitch of 512, while a row of exactly 512 stays as it is.
    const uint32_t pitch = (rowBytes + kTexturePitchAlignment - 1) / kTexturePitchAlignment * kTexturePitchAlignment;
    if (pLayout)
    {
        // The start is rounded up to a multiple of 512: a base of 0 stays 0, 1 becomes 512 and 513
        // becomes 1024. Callers must use this offset and not the one they passed in.
        pLayout->m_uiOffset = (uiBaseOffset + 511) & ~511ull;
        pLayout->m_Footprint = {desc.m_Format, width, desc.m_uiHeight, depth, pitch};
    }
    // The last row needs no padding, so that part is taken off once. With row bytes 400, pitch
    // 512, height 10 and depth 1 the total is 5120 - 112 = 5008. The base offset is not included.
    if (pTotalBytes)
        *pTotalBytes = static_cast<uint64_t>(pitch) * desc.m_uiHeight * depth - (pitch - rowBytes);
}

// ---------------------------------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------------------------------
Result DeviceImpl::CreateCommittedResource(const HeapProperties& heap, const ResourceDesc& desc, uint32_t,
                                           const ClearValue*, Resource** ppResource)
{
    if (!ppResource)
        return kInvalidArg;
    ResourceImpl* pResource = nullptr;
    const Result result = ResourceImpl::Create(this, heap, desc, &pResource);
    // The caller's pointer is written only on success and keeps its old value on failure. The two
    // unnamed parameters have no effect; textures stay in one layout and start with fixed clear
    // values.
    if (Succeeded(result))
        *ppResource = pResource;
    return result;
}

Result ResourceImpl::Create(DeviceImpl* pDevice, const HeapProperties& heap, const ResourceDesc& desc,
                            ResourceImpl** ppResource, bool bHoldDevice)
{
    if (desc.m_uiWidth == 0 || desc.m_uiHeight == 0 || desc.m_uiDepthOrArraySize == 0)
        return kInvalidArg;
    const bool bHostVisible = heap.m_Type == HeapType::Upload || heap.m_Type == HeapType::Readback ||
                              (heap.m_Type == HeapType::Custom && heap.m_CpuPage != CpuPageProperty::NotAvailable);
    VkDevice device = pDevice->Get();
    VkMemoryRequirements requirements{};
    Ref<ResourceImpl> pResource;
    // The local reference owns the object from the start, so each early return below destroys it,
    // and ~ResourceImpl frees only the parts that were made.
    pResource.Attach(new ResourceImpl());
    if (bHoldDevice)
        pResource->m_pDeviceRef = Ref<DeviceImpl>(pDevice);
    // The plain pointer is set even when no reference is held, because the destructor reaches the
    // device through it. It must be set before the first return that follows.
    pResource->m_pDevice = pDevice;
    pResource->m_Desc = desc;
    pResource->m_bHostVisible = bHostVisible;

    if (desc.m_Dimension == ResourceDimension::Buffer)
    {
        if (desc.m_uiHeight != 1)
            return kInvalidArg;
        VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        info.size = desc.m_uiWidth;
        // The buffer is made usable for everything up front, because views and bindings created
        // later may use it in any of these ways.
        info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT |
                     VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT |
                     VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT |
                     VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        const VkResult result = vkCreateBuffer(device, &info, nullptr, &pResource->m_Buffer);
        if (result != VK_SUCCESS)
            return ToResult(result);
        vkGetBufferMemoryRequirements(device, pResource->m_Buffer, &requirements);
    }
    else if (desc.m_Dimension == ResourceDimension::Texture2D || desc.m_Dimension == ResourceDimension::Texture3D)
    {
        const VkFormat format = ToVkFormat(desc.m_Format);
        // Textures are refused in CPU-visible heaps: they use optimal tiling, whose memory layout
        // is private to the driver, so a mapped pointer would be of no use.
        if (format == VK_FORMAT_UNDEFINED || bHostVisible)
            return kInvalidArg;
        const bool b3D = desc.m_Dimension == ResourceDimension::Texture3D;
        const bool bDepth = desc.m_Format == Format::D32Float;
        VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
        info.imageType = b3D ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
        info.format = format;
        info.extent = {static_cast<uint32_t>(desc.m_uiWidth), desc.m_uiHeight, b3D ? desc.m_uiDepthOrArraySize : 1u};
        info.mipLevels = std::max<uint32_t>(desc.m_uiMipLevels, 1);
        // One description field serves as depth for volumes and as layer count for 2D textures, so
        // the other of the two is fixed at 1.
        info.arrayLayers = b3D ? 1u : desc.m_uiDepthOrArraySize;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
        if (desc.m_uiFlags & kResourceFlagAllowRenderTarget)
            info.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        if (desc.m_uiFlags & kResourceFlagAllowDepthStencil)
            info.usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
        // Depth textures get no storage usage, so the unordered access flag has no effect on them.
        if ((desc.m_uiFlags & kResourceFlagAllowUnorderedAccess) && !bDepth)
            info.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
        info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        const VkResult result = vkCreateImage(device, &info, nullptr, &pResource->m_Image);
        if (result != VK_SUCCESS)
            return ToResult(result);
        pResource->m_Aspect = bDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
        vkGetImageMemoryRequirements(device, pResource->m_Image, &requirements);
    }
    else
    {
        return kInvalidArg;
    }

    // Coherent memory is a hard requirement for CPU-visible heaps because Map and Unmap do no
    // flushing or invalidating.
    const VkMemoryPropertyFlags required =
        bHostVisible ? static_cast<VkMemoryPropertyFlags>(VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) : 0u;
    // Readback and custom CPU heaps prefer cached memory, as CPU reads from uncached memory are
    // slow. Upload heaps ask for nothing beyond the required flags, so FindMemoryType takes the
    // first match. The rest prefer device-local memory but accept any allowed type.
    const VkMemoryPropertyFlags preferred =
        bHostVisible ? required | (heap.m_Type == HeapType::Upload ? 0u : static_cast<uint32_t>(VK_MEMORY_PROPERTY_HOST_CACHED_BIT))
                     : static_cast<VkMemoryPropertyFlags>(VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    const int32_t memoryType = pDevice->FindMemoryType(requirements.memoryTypeBits, required, preferred);
    if (memoryType < 0)
        return kOutOfMemory;
    VkMemoryAllocateInfo allocate{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    allocate.allocationSize = requirements.size;
    allocate.memoryTypeIndex = static_cast<uint32_t>(memoryType);
    VkResult result = vkAllocateMemory(device, &allocate, nullptr, &pResource->m_Memory);
    if (result != VK_SUCCESS)
        return ToResult(result);
    pResource->m_uiMemoryBytes = requirements.size;
    // Counted directly after the allocation succeeds, so that when a later step fails the
    // destructor, which goes by m_Memory, takes off the same number of bytes.
    pDevice->CountMemory(requirements.size);
    if (pResource->m_Buffer)
    {
        vkBindBufferMemory(device, pResource->m_Buffer, pResource->m_Memory, 0);
        if (bHostVisible)
        {
            // The buffer is mapped once and stays mapped until it is destroyed; Map only hands out
            // this pointer.
            result = vkMapMemory(device, pResource->m_Memory, 0, VK_WHOLE_SIZE, 0, &pResource->m_pMapped);
            if (result != VK_SUCCESS)
                return ToResult(result);
        }
        // Done last for buffers, so the address map does not expose one that is still without
        // memory or mapping.
        pResource->m_GpuAddress = pDevice->RegisterBuffer(pResource.Get(), desc.m_uiWidth);
    }
    else
    {
        vkBindImageMemory(device, pResource->m_Image, pResource->m_Memory, 0);
        // Every state of a texture uses the general layout, so a transition never changes layouts;
        // the contents start cleared, which keeps the first frames deterministic.
        VkImage image = pResource->m_Image;
        const VkImageAspectFlags aspect = pResource->m_Aspect;
        // The commands have finished when this returns, so the caller gets a texture that is
        // already cleared and in the general layout.
        const Result cleared = pDevice->RunImmediate([image, aspect](VkCommandBuffer commands) {
            VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
            barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            // Coming from the undefined layout discards the old contents, which is fine as the
            // clear overwrites all mip levels and layers anyway.
            barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
            barrier.newLayout = VK_IMAGE_LAYOUT_GENERAL;
            barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            barrier.image = image;
            barrier.subresourceRange = {aspect, 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
            vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0,
                                 nullptr, 0, nullptr, 1, &barrier);
            if (aspect == VK_IMAGE_ASPECT_DEPTH_BIT)
            {
                // Depth starts at 1.0, the far end of the usual range, so a less-than test passes
                // on a texture that was never cleared by the caller.
                const VkClearDepthStencilValue depth{1.0f, 0};
                vkCmdClearDepthStencilImage(commands, image, VK_IMAGE_LAYOUT_GENERAL, &depth, 1,
                                            &barrier.subresourceRange);
            }
            else
            {
                // All-zero bits read as zero in the float, signed and unsigned members of this
                // union, so one value serves the integer formats too.
                const VkClearColorValue color{};
                vkCmdClearColorImage(commands, image, VK_IMAGE_LAYOUT_GENERAL, &color, 1, &barrier.subresourceRange);
            }
            // Makes the clear visible to whatever later work on the queue touches the image, so
            // the first user needs no barrier of its own against it.
            VkMemoryBarrier memory{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
            memory.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            memory.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
            vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1,
                                 &memory, 0, nullptr, 0, nullptr);
        });
        if (Failed(cleared))
            return cleared;
    }
    // The local reference gives up its count when it goes out of scope, so this extra one is what
    // the caller receives and must release.
    pResource->AddRef();
    *ppResource = pResource.Get();
    return kOk;
}

ResourceImpl::~ResourceImpl()
{
    VkDevice device = m_pDevice->Get();
    // Zero means "never registered", as for textures or a buffer whose creation failed early, so
    // RegisterBuffer must not hand out address 0. Unregistering comes first, so FindBuffer stops
    // returning this object before its parts go.
    if (m_GpuAddress)
        m_pDevice->UnregisterBuffer(m_GpuAddress);
    if (m_pMapped)
        vkUnmapMemory(device, m_Memory);
    if (m_Buffer)
        vkDestroyBuffer(device, m_Buffer, nullptr);
    if (m_Image)
        vkDestroyImage(device, m_Image, nullptr);
    if (m_Memory)
    {
        // The memory is freed after the buffer or image bound to it. The device is still there,
        // because m_pDeviceRef is released after this body and the device resets its own
        // placeholders before destroying the VkDevice.
        vkFreeMemory(device, m_Memory, nullptr);
        m_pDevice->UncountMemory(m_uiMemoryBytes);
    }
}

Result ResourceImpl::Map(uint32_t uiSubresource, void** ppData)
{
    // Only CPU-visible buffers have a mapped pointer, so textures and device-local buffers fail
    // here. Buffers have a single subresource, number 0.
    if (!m_pMapped || uiSubresource != 0)
        return kInvalidCall;
    // A null ppData is allowed and merely checks that the resource can be mapped.
    if (ppData)
        *ppData = m_pMapped;
    return kOk;
}

// Nothing to do: the mapping lasts as long as the resource, and coherent memory needs no flush.
// Pointers from Map therefore stay valid after this call.
void ResourceImpl::Unmap(uint32_t) {}
} // namespace dx::vk

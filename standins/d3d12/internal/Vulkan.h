#pragma once
// The Vulkan side of the graphics layer. Only files of this folder include it.
#include <vulkan/vulkan.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <string>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "standins/d3d12/D3D12.h"

namespace dx::vk
{
Result ToResult(VkResult result);
VkFormat ToVkFormat(Format format);

// The process's Vulkan instance, shared by every factory and device made from it.
class Instance : public Object
{
public:
    static Result Create(Instance** ppInstance);
    ~Instance() override;
    VkInstance Get() const { return m_Instance; }

private:
    VkInstance m_Instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT m_Messenger = VK_NULL_HANDLE;
};

class DeviceImpl;

// A Vulkan image view or buffer view that command lists keep alive while they may use it.
struct ViewObject
{
    VkDevice m_Device = VK_NULL_HANDLE;
    VkImageView m_ImageView = VK_NULL_HANDLE;
    VkBufferView m_BufferView = VK_NULL_HANDLE;
    ~ViewObject();
};

class ResourceImpl final : public Resource
{
public:
    // A resource the device owns itself does not hold the device.
    static Result Create(DeviceImpl* pDevice, const HeapProperties& heap, const ResourceDesc& desc,
                         ResourceImpl** ppResource, bool bHoldDevice = true);
    ~ResourceImpl() override;

    const ResourceDesc& GetDesc() const override { return m_Desc; }
    GpuVirtualAddress GetGPUVirtualAddress() const override { return m_GpuAddress; }
    Result Map(uint32_t uiSubresource, void** ppData) override;
    void Unmap(uint32_t uiSubresource) override;

    bool IsBuffer() const { return m_Desc.m_Dimension == ResourceDimension::Buffer; }
    VkBuffer GetBuffer() const { return m_Buffer; }
    VkImage GetImage() const { return m_Image; }
    VkImageAspectFlags GetAspect() const { return m_Aspect; }
    DeviceImpl* GetDevice() const { return m_pDevice; }

private:
    ResourceImpl() = default;

    Ref<DeviceImpl> m_pDeviceRef;
    DeviceImpl* m_pDevice = nullptr;
    ResourceDesc m_Desc;
    VkBuffer m_Buffer = VK_NULL_HANDLE;
    VkImage m_Image = VK_NULL_HANDLE;
    VkDeviceMemory m_Memory = VK_NULL_HANDLE;
    uint64_t m_uiMemoryBytes = 0;
    VkImageAspectFlags m_Aspect = 0;
    void* m_pMapped = nullptr;
    bool m_bHostVisible = false;
    GpuVirtualAddress m_GpuAddress = 0;
};

// What one descriptor slot holds.
struct Descriptor
{
    enum class Kind : uint8_t
    {
        Empty,
        Cbv,
        Srv,
        Uav,
        Rtv,
        Dsv,
    };
    Kind m_Kind = Kind::Empty;
    Ref<ResourceImpl> m_pResource;
    Format m_Format = Format::Unknown;
    ViewDimension m_Dimension = ViewDimension::Unknown;
    uint64_t m_uiOffset = 0;
    uint64_t m_uiRange = 0;
    uint32_t m_uiStride = 0;
    std::shared_ptr<ViewObject> m_pView;
};

class DescriptorHeapImpl final : public DescriptorHeap
{
public:
    DescriptorHeapImpl(DeviceImpl* pDevice, DescriptorHeapType type, uint32_t uiCount, bool bShaderVisible);
    ~DescriptorHeapImpl() override;
    DescriptorHeapType GetType() const override { return m_Type; }
    uint32_t GetNumDescriptors() const override { return static_cast<uint32_t>(m_vSlots.size()); }
    CpuDescriptorHandle GetCPUDescriptorHandleForHeapStart() const override { return {m_uiBase}; }
    GpuDescriptorHandle GetGPUDescriptorHandleForHeapStart() const override
    {
        return {m_bShaderVisible ? m_uiBase : 0};
    }
    std::vector<Descriptor>& GetSlots() { return m_vSlots; }
    uint64_t GetBase() const { return m_uiBase; }

private:
    Ref<DeviceImpl> m_pDeviceRef;
    DescriptorHeapType m_Type;
    bool m_bShaderVisible;
    uint64_t m_uiBase = 0;
    std::vector<Descriptor> m_vSlots;
};

// Descriptors are addressed by handles that the device maps back to heap slots.
constexpr uint32_t kDescriptorIncrement = 32;

class RootSignatureImpl final : public RootSignature
{
public:
    explicit RootSignatureImpl(DeviceImpl* pDevice);
    ~RootSignatureImpl() override;
    RootSignatureDesc m_Desc;
    // One immutable sampler per static sampler, in description order.
    std::vector<VkSampler> m_vStaticSamplers;

private:
    Ref<DeviceImpl> m_pDeviceRef;
};

// One resource binding of a pipeline, as the shaders declare it.
struct ShaderBinding
{
    uint32_t m_uiBinding = 0;
    VkDescriptorType m_Type = VK_DESCRIPTOR_TYPE_MAX_ENUM;
    uint32_t m_uiCount = 1;
    VkShaderStageFlags m_Stages = 0;
    DescriptorRangeType m_Class = DescriptorRangeType::Srv;
    uint32_t m_uiRegister = 0;
    uint32_t m_uiSpace = 0;
    bool m_b3D = false;
};

class PipelineStateImpl final : public PipelineState
{
public:
    explicit PipelineStateImpl(DeviceImpl* pDevice);
    ~PipelineStateImpl() override;

    Ref<RootSignatureImpl> m_pRootSignature;
    std::vector<ShaderBinding> m_vBindings;
    VkDescriptorSetLayout m_SetLayout = VK_NULL_HANDLE;
    VkPipelineLayout m_Layout = VK_NULL_HANDLE;
    VkPipeline m_Pipeline = VK_NULL_HANDLE;
    // Input slots the pipeline reads vertex buffers from.
    std::vector<uint32_t> m_vVertexSlots;

private:
    Ref<DeviceImpl> m_pDeviceRef;
};

// Software fence: the queue marks each signal with a Vulkan fence; completion is polled in order.
class FenceImpl final : public Fence
{
public:
    FenceImpl(DeviceImpl* pDevice, uint64_t initialValue);
    ~FenceImpl() override;
    uint64_t GetCompletedValue() override;
    Result SetEventOnCompletion(uint64_t value, WaitEvent* pEvent) override;
    Result Signal(uint64_t value) override;

    // Called by a queue with the device queue locked: the Vulkan fence signals after prior work.
    void AddPendingSignal(VkFence fence, uint64_t value);
    bool IsValueQueued(uint64_t value);
    void WaitForValue(uint64_t value);
    VkFence TakeVkFence();

private:
    void PollLocked();

    Ref<DeviceImpl> m_pDeviceRef;
    DeviceImpl* m_pDevice;
    std::mutex m_Mutex;
    std::condition_variable m_Signalled;
    uint64_t m_uiCompleted;
    struct Pending
    {
        VkFence m_Fence;
        uint64_t m_uiValue;
    };
    std::deque<Pending> m_Pending;
    std::vector<VkFence> m_vFreeFences;
};

class DeviceImpl final : public Device
{
public:
    // Device memory is counted in pUsage, which the adapter shares with every device made from it.
    static Result Create(Instance* pInstance, VkPhysicalDevice physical,
                         std::shared_ptr<std::atomic<uint64_t>> pUsage, DeviceImpl** ppDevice);
    ~DeviceImpl() override;

    Result CreateCommandQueue(CommandListType type, CommandQueue** ppQueue) override;
    Result CreateCommandAllocator(CommandListType type, CommandAllocator** ppAllocator) override;
    Result CreateCommandList(uint32_t uiNodeMask, CommandListType type, CommandAllocator* pAllocator,
                             PipelineState* pInitialState, GraphicsCommandList** ppList) override;
    Result CreateFence(uint64_t initialValue, Fence** ppFence) override;
    Result CreateDescriptorHeap(DescriptorHeapType type, uint32_t uiCount, uint32_t uiFlags,
                                DescriptorHeap** ppHeap) override;
    uint32_t GetDescriptorHandleIncrementSize(DescriptorHeapType) const override { return kDescriptorIncrement; }
    Result CreateCommittedResource(const HeapProperties& heap, const ResourceDesc& desc, uint32_t initialState,
                                   const ClearValue* pOptimizedClear, Resource** ppResource) override;
    void CreateShaderResourceView(Resource* pResource, const ShaderResourceViewDesc* pDesc,
                                  CpuDescriptorHandle destination) override;
    void CreateUnorderedAccessView(Resource* pResource, const UnorderedAccessViewDesc* pDesc,
                                   CpuDescriptorHandle destination) override;
    void CreateConstantBufferView(const ConstantBufferViewDesc& desc, CpuDescriptorHandle destination) override;
    void CreateRenderTargetView(Resource* pResource, const RenderTargetViewDesc* pDesc,
                                CpuDescriptorHandle destination) override;
    void CreateDepthStencilView(Resource* pResource, const DepthStencilViewDesc* pDesc,
                                CpuDescriptorHandle destination) override;
    Result CreateRootSignature(uint32_t uiNodeMask, const void* pBlob, size_t uiBytes,
                               RootSignature** ppSignature) override;
    Result CreateGraphicsPipelineState(const GraphicsPipelineStateDesc& desc, PipelineState** ppState) override;
    RootSignatureVersion GetHighestRootSignatureVersion() const override { return RootSignatureVersion::V1_1; }
    void GetCopyableFootprints(const ResourceDesc& desc, uint64_t uiBaseOffset, PlacedSubresourceFootprint* pLayout,
                               uint64_t* pTotalBytes) const override;
    Result GetDeviceRemovedReason() const override { return m_bLost ? kDeviceRemoved : kOk; }

    VkDevice Get() const { return m_Device; }
    VkPhysicalDevice GetPhysical() const { return m_Physical; }
    Instance* GetInstance() const { return m_pInstance.Get(); }
    uint32_t GetQueueFamily() const { return m_uiQueueFamily; }
    const VkPhysicalDeviceLimits& GetLimits() const { return m_Properties.limits; }
    // The one device queue; callers hold the lock while submitting.
    VkQueue GetQueue() const { return m_Queue; }
    std::mutex& GetQueueMutex() { return m_QueueMutex; }
    void MarkLost() { m_bLost = true; }
    void CountMemory(uint64_t uiBytes) { m_pMemoryUsage->fetch_add(uiBytes); }
    void UncountMemory(uint64_t uiBytes) { m_pMemoryUsage->fetch_sub(uiBytes); }

    int32_t FindMemoryType(uint32_t uiTypeBits, VkMemoryPropertyFlags required, VkMemoryPropertyFlags preferred) const;
    // Runs a one-off command buffer to completion (image layout set-up at creation).
    Result RunImmediate(const std::function<void(VkCommandBuffer)>& record);

    // Address ranges of buffers, so that root descriptors and buffer views find their buffer.
    GpuVirtualAddress RegisterBuffer(ResourceImpl* pBuffer, uint64_t uiBytes);
    void UnregisterBuffer(GpuVirtualAddress address);
    ResourceImpl* FindBuffer(GpuVirtualAddress address, uint64_t& uiOffset);

    // Descriptor handles to heap slots.
    uint64_t RegisterHeap(DescriptorHeapImpl* pHeap, uint32_t uiCount);
    void UnregisterHeap(uint64_t uiBase);
    Descriptor* FindDescriptor(uint64_t uiHandle);

    // Stand-ins for empty descriptor slots, one per descriptor kind.
    ResourceImpl* GetDummyBuffer() const { return m_pDummyBuffer.Get(); }
    VkImageView GetDummyImageView(bool b3D) const { return b3D ? m_DummyView3D : m_DummyView2D; }
    VkBufferView GetDummyBufferView(bool bStorage) const { return bStorage ? m_DummyStorageView : m_DummyTexelView; }

private:
    DeviceImpl() = default;
    Result CreateDummies();
    // Render-target and depth views differ only in their kind; an unknown format takes the resource's.
    void WriteAttachmentView(Descriptor::Kind kind, Resource* pResource, Format format, uint32_t uiMipSlice,
                             CpuDescriptorHandle destination);

    Ref<Instance> m_pInstance;
    VkPhysicalDevice m_Physical = VK_NULL_HANDLE;
    VkPhysicalDeviceProperties m_Properties{};
    VkPhysicalDeviceMemoryProperties m_MemoryProperties{};
    VkDevice m_Device = VK_NULL_HANDLE;
    uint32_t m_uiQueueFamily = 0;
    VkQueue m_Queue = VK_NULL_HANDLE;
    std::mutex m_QueueMutex;
    VkCommandPool m_ImmediatePool = VK_NULL_HANDLE;
    bool m_bLost = false;
    std::shared_ptr<std::atomic<uint64_t>> m_pMemoryUsage;

    std::mutex m_AddressMutex;
    GpuVirtualAddress m_NextAddress = 0x10000;
    std::map<GpuVirtualAddress, std::pair<ResourceImpl*, uint64_t>> m_mBuffers;
    uint64_t m_uiNextHeapBase = 0x100000;
    std::map<uint64_t, std::pair<DescriptorHeapImpl*, uint32_t>> m_mHeaps;

    Ref<ResourceImpl> m_pDummyBuffer;
    Ref<ResourceImpl> m_pDummyImage2D;
    Ref<ResourceImpl> m_pDummyImage3D;
    VkImageView m_DummyView2D = VK_NULL_HANDLE;
    VkImageView m_DummyView3D = VK_NULL_HANDLE;
    VkBufferView m_DummyTexelView = VK_NULL_HANDLE;
    VkBufferView m_DummyStorageView = VK_NULL_HANDLE;
};

// Register classes share one binding space in the compiled shaders: each class starts here.
constexpr uint32_t kBindingShiftCbv = 0;
constexpr uint32_t kBindingShiftSrv = 200;
constexpr uint32_t kBindingShiftSampler = 600;
constexpr uint32_t kBindingShiftUav = 800;

// Reads the resource bindings and vertex inputs of SPIR-V code.
struct ShaderInterface
{
    VkShaderStageFlagBits m_Stage = VK_SHADER_STAGE_VERTEX_BIT;
    std::vector<ShaderBinding> m_vBindings;
    struct Input
    {
        uint32_t m_uiLocation;
        std::string m_sSemantic;
    };
    std::vector<Input> m_vInputs;
};
DeviceImpl* DeviceOfQueue(CommandQueue* pQueue);
bool ReflectShader(const uint32_t* pWords, size_t uiWordCount, ShaderInterface& shaderInterface, std::string& sError);
} // namespace dx::vk

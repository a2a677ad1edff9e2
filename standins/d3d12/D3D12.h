#pragma once
// The graphics layer the Direct3D 12 back end is written against: factory and adapters, device,
// queues, allocators, command lists, fences, descriptor heaps, resources, root signatures, pipeline
// states and the swap chain. Objects are reference counted: a creation call hands out one reference,
// Release gives it back, and the object is freed when the last one goes. Work in flight keeps what
// it uses alive, so releasing an object the GPU still reads is safe.
//
// Limits of the layer (one device queue, no descriptor indexing):
// - every queue feeds the same device queue in submission order, so work of different queues never
//   overlaps and a queue's GPU-side wait can only be on a value already queued;
// - shaders declare every resource with an explicit register; resource arrays have a fixed size;
// - a descriptor table is read when a draw is recorded, not when it executes.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "standins/d3d12/Types.h"

namespace dx
{
class Object
{
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void AddRef();
    uint32_t Release();
    void SetName(const std::wstring& sName) { m_sName = sName; }
    const std::wstring& GetName() const { return m_sName; }

protected:
    Object() = default;
    virtual ~Object() = default;

private:
    std::atomic<uint32_t> m_uiReferences{1};
    std::wstring m_sName;
};

// Holds one reference.
template <typename T>
class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes a new reference.
    explicit Ref(T* pObject) : m_pObject(pObject)
    {
        if (m_pObject)
            m_pObject->AddRef();
    }
    Ref(const Ref& other) : Ref(other.m_pObject) {}
    Ref(Ref&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    ~Ref() { Reset(); }
    Ref& operator=(const Ref& other)
    {
        Ref copy(other);
        std::swap(m_pObject, copy.m_pObject);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_pObject = std::exchange(other.m_pObject, nullptr);
        }
        return *this;
    }

    void Reset()
    {
        if (m_pObject)
            std::exchange(m_pObject, nullptr)->Release();
    }
    // For creation calls: drops the held reference and receives the new one.
    // Takes over a reference the caller owns, such as the one a creation call returned.
    void Attach(T* pObject)
    {
        Reset();
        m_pObject = pObject;
    }
    T** ReleaseAndGetAddressOf()
    {
        Reset();
        return &m_pObject;
    }
    T* Get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }

private:
    T* m_pObject = nullptr;
};

class Blob : public Object
{
public:
    virtual const void* GetBufferPointer() const = 0;
    virtual size_t GetBufferSize() const = 0;
};
Result CreateBlob(size_t bytes, Blob** ppBlob);

class Fence;

// An auto-reset event that a fence sets on reaching a value. Waiting on it blocks until then.
class WaitEvent
{
public:
    virtual ~WaitEvent() = default;
    virtual void Wait() = 0;
};
// Null when the event could not be made.
WaitEvent* CreateWaitEvent();
void CloseWaitEvent(WaitEvent* pEvent);

class Fence : public Object
{
public:
    virtual uint64_t GetCompletedValue() = 0;
    // With a null event the call blocks until the value is reached.
    virtual Result SetEventOnCompletion(uint64_t value, WaitEvent* pEvent) = 0;
    // Sets the value from the CPU; any value, lower ones included.
    virtual Result Signal(uint64_t value) = 0;
};

class Resource : public Object
{
public:
    virtual const ResourceDesc& GetDesc() const = 0;
    // Buffers only; 0 for textures.
    virtual GpuVirtualAddress GetGPUVirtualAddress() const = 0;
    // Buffers on upload, read-back and custom heaps only. The address stays valid until the last
    // Unmap or the release of the resource.
    virtual Result Map(uint32_t uiSubresource, void** ppData) = 0;
    virtual void Unmap(uint32_t uiSubresource) = 0;
};

class DescriptorHeap : public Object
{
public:
    virtual DescriptorHeapType GetType() const = 0;
    virtual uint32_t GetNumDescriptors() const = 0;
    virtual CpuDescriptorHandle GetCPUDescriptorHandleForHeapStart() const = 0;
    // Zero for heaps that are not shader visible.
    virtual GpuDescriptorHandle GetGPUDescriptorHandleForHeapStart() const = 0;
};

class RootSignature : public Object
{
};
class PipelineState : public Object
{
};

class CommandAllocator : public Object
{
public:
    // Frees the recorded commands; the GPU must have finished every list recorded from it.
    virtual Result Reset() = 0;
};

class GraphicsCommandList : public Object
{
public:
    virtual CommandListType GetType() const = 0;
    virtual Result Close() = 0;
    virtual Result Reset(CommandAllocator* pAllocator, PipelineState* pInitialState) = 0;

    virtual void ResourceBarrier(uint32_t uiCount, const dx::ResourceBarrier* pBarriers) = 0;
    virtual void CopyResource(Resource* pDestination, Resource* pSource) = 0;
    virtual void CopyBufferRegion(Resource* pDestination, uint64_t uiDestinationOffset, Resource* pSource,
                                  uint64_t uiSourceOffset, uint64_t uiBytes) = 0;
    virtual void CopyTextureRegion(const TextureCopyLocation& destination, uint32_t uiX, uint32_t uiY, uint32_t uiZ,
                                   const TextureCopyLocation& source, const Box* pSourceBox) = 0;

    virtual void ClearRenderTargetView(CpuDescriptorHandle view, const float color[4], uint32_t uiRects,
                                       const Rect* pRects) = 0;
    virtual void ClearDepthStencilView(CpuDescriptorHandle view, float fDepth, uint8_t uiStencil, uint32_t uiRects,
                                       const Rect* pRects) = 0;
    virtual void OMSetRenderTargets(uint32_t uiCount, const CpuDescriptorHandle* pTargets, bool bSingleHandle,
                                    const CpuDescriptorHandle* pDepth) = 0;
    virtual void OMSetBlendFactor(const float factor[4]) = 0;
    virtual void RSSetViewports(uint32_t uiCount, const Viewport* pViewports) = 0;
    virtual void RSSetScissorRects(uint32_t uiCount, const Rect* pRects) = 0;

    virtual void SetPipelineState(PipelineState* pState) = 0;
    virtual void SetGraphicsRootSignature(RootSignature* pSignature) = 0;
    virtual void SetDescriptorHeaps(uint32_t uiCount, DescriptorHeap* const* ppHeaps) = 0;
    virtual void SetGraphicsRootConstantBufferView(uint32_t uiParameter, GpuVirtualAddress address) = 0;
    virtual void SetGraphicsRootShaderResourceView(uint32_t uiParameter, GpuVirtualAddress address) = 0;
    virtual void SetGraphicsRootUnorderedAccessView(uint32_t uiParameter, GpuVirtualAddress address) = 0;
    virtual void SetGraphicsRootDescriptorTable(uint32_t uiParameter, GpuDescriptorHandle table) = 0;
    virtual void SetGraphicsRoot32BitConstants(uint32_t uiParameter, uint32_t uiCount, const void* pData,
                                               uint32_t uiFirst) = 0;

    virtual void IASetPrimitiveTopology(PrimitiveTopology topology) = 0;
    virtual void IASetVertexBuffers(uint32_t uiStartSlot, uint32_t uiCount, const VertexBufferView* pViews) = 0;
    virtual void IASetIndexBuffer(const IndexBufferView* pView) = 0;
    virtual void DrawInstanced(uint32_t uiVerticesPerInstance, uint32_t uiInstances, uint32_t uiFirstVertex,
                               uint32_t uiFirstInstance) = 0;
    virtual void DrawIndexedInstanced(uint32_t uiIndicesPerInstance, uint32_t uiInstances, uint32_t uiFirstIndex,
                                      int32_t iBaseVertex, uint32_t uiFirstInstance) = 0;

    // Marks a stretch of commands for GPU capture tools; no effect on drawing.
    virtual void BeginEvent(const std::string& sName) = 0;
    virtual void EndEvent() = 0;
};

class CommandQueue : public Object
{
public:
    virtual CommandListType GetType() const = 0;
    virtual void ExecuteCommandLists(uint32_t uiCount, GraphicsCommandList* const* ppLists) = 0;
    virtual Result Signal(Fence* pFence, uint64_t value) = 0;
    virtual Result Wait(Fence* pFence, uint64_t value) = 0;
};

class Device : public Object
{
public:
    virtual Result CreateCommandQueue(CommandListType type, CommandQueue** ppQueue) = 0;
    virtual Result CreateCommandAllocator(CommandListType type, CommandAllocator** ppAllocator) = 0;
    // The list is created recording, as after Reset.
    virtual Result CreateCommandList(uint32_t uiNodeMask, CommandListType type, CommandAllocator* pAllocator,
                                     PipelineState* pInitialState, GraphicsCommandList** ppList) = 0;
    virtual Result CreateFence(uint64_t initialValue, Fence** ppFence) = 0;
    virtual Result CreateDescriptorHeap(DescriptorHeapType type, uint32_t uiCount, uint32_t uiFlags,
                                        DescriptorHeap** ppHeap) = 0;
    virtual uint32_t GetDescriptorHandleIncrementSize(DescriptorHeapType type) const = 0;
    virtual Result CreateCommittedResource(const HeapProperties& heap, const ResourceDesc& desc, uint32_t initialState,
                                           const ClearValue* pOptimizedClear, Resource** ppResource) = 0;

    virtual void CreateShaderResourceView(Resource* pResource, const ShaderResourceViewDesc* pDesc,
                                          CpuDescriptorHandle destination) = 0;
    virtual void CreateUnorderedAccessView(Resource* pResource, const UnorderedAccessViewDesc* pDesc,
                                           CpuDescriptorHandle destination) = 0;
    virtual void CreateConstantBufferView(const ConstantBufferViewDesc& desc, CpuDescriptorHandle destination) = 0;
    virtual void CreateRenderTargetView(Resource* pResource, const RenderTargetViewDesc* pDesc,
                                        CpuDescriptorHandle destination) = 0;
    virtual void CreateDepthStencilView(Resource* pResource, const DepthStencilViewDesc* pDesc,
                                        CpuDescriptorHandle destination) = 0;

    virtual Result CreateRootSignature(uint32_t uiNodeMask, const void* pBlob, size_t uiBytes,
                                       RootSignature** ppSignature) = 0;
    // Compiles the pipeline for the device at once, so that the first draw does not.
    virtual Result CreateGraphicsPipelineState(const GraphicsPipelineStateDesc& desc, PipelineState** ppState) = 0;
    virtual RootSignatureVersion GetHighestRootSignatureVersion() const = 0;

    // Layout of subresource 0 of a texture in a buffer: rows padded to kTexturePitchAlignment.
    virtual void GetCopyableFootprints(const ResourceDesc& desc, uint64_t uiBaseOffset,
                                       PlacedSubresourceFootprint* pLayout, uint64_t* pTotalBytes) const = 0;
    virtual Result GetDeviceRemovedReason() const = 0;
};

class Adapter : public Object
{
public:
    virtual const AdapterDesc& GetDesc() const = 0;
    virtual Result QueryVideoMemoryInfo(uint32_t uiNodeIndex, VideoMemoryInfo* pInfo) const = 0;
};

class SwapChain;

class Factory : public Object
{
public:
    // Adapters ordered by the preference; kNotFound past the last one.
    virtual Result EnumAdapterByGpuPreference(uint32_t uiIndex, GpuPreference preference, Adapter** ppAdapter) = 0;
    virtual Result EnumAdapters(uint32_t uiIndex, Adapter** ppAdapter) = 0;
    // The software adapter.
    virtual Result EnumWarpAdapter(Adapter** ppAdapter) = 0;
    virtual Result CheckFeatureSupport(Feature feature, void* pData, uint32_t uiBytes) = 0;
    // The window is an SDL window created for Vulkan; a null window gives a swap chain whose buffers
    // are presented nowhere, for runs without a display.
    virtual Result CreateSwapChainForWindow(CommandQueue* pQueue, void* pWindow, const SwapChainDesc& desc,
                                            const SwapChainFullscreenDesc* pFullscreen, SwapChain** ppSwapChain) = 0;
    virtual Result MakeWindowAssociation(void* pWindow, uint32_t uiFlags) = 0;
};

class SwapChain : public Object
{
public:
    virtual Result Present(uint32_t uiSyncInterval, uint32_t uiFlags) = 0;
    virtual uint32_t GetCurrentBackBufferIndex() const = 0;
    virtual Result GetBuffer(uint32_t uiIndex, Resource** ppBuffer) = 0;
    // Every reference to the old buffers must have been released.
    virtual Result ResizeBuffers(uint32_t uiCount, uint32_t uiWidth, uint32_t uiHeight, Format format,
                                 uint32_t uiFlags) = 0;
};

// The debug layer checks every call the device receives and reports each error or warning through
// the callback, on the thread that made the call. It must be enabled before the first factory is
// created; false (and nothing enabled) when the layer is not installed.
enum class DebugMessageSeverity : uint32_t
{
    Warning,
    Error,
};
using DebugMessageCallback = void (*)(DebugMessageSeverity severity, const char* pMessage);
bool EnableDebugLayer(DebugMessageCallback callback);

Result CreateFactory(uint32_t uiFlags, Factory** ppFactory);
// With a null device pointer only tests whether the device could be made.
Result CreateDevice(Adapter* pAdapter, FeatureLevel minimumLevel, Device** ppDevice);
Result SerializeRootSignature(const RootSignatureDesc& desc, Blob** ppBlob, Blob** ppErrors);

// Client size in pixels of an SDL window; (0, 0) for a null window.
void GetWindowClientSize(void* pWindow, uint32_t& uiWidth, uint32_t& uiHeight);
} // namespace dx

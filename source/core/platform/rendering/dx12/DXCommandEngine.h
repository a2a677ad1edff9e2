/*
 * Bundles a GPU queue with the list that feeds it and the fence that tells how far it has got,
 * while barriers gather in a shared vector until FlushBarriers records them as one batch.
 */
#pragma once
// A command engine on the graphics layer: queue, allocator, list, fence and wait event.
#include <vector>

#include "core/platform/rendering/CommandEngine.h"
#include "standins/d3d12/D3D12.h"

class DX12RenderContext;

class DXCommandEngine final : public CommandEngine
{
public:
    DXCommandEngine(DX12RenderContext* pContext, const EngineDesc& desc);
    // Waits until everything submitted to the queue has finished.
    ~DXCommandEngine() override;
    // The wait event is a raw pointer closed in the destructor, so a copy would close it twice.
    DXCommandEngine(const DXCommandEngine&) = delete;
    DXCommandEngine& operator=(const DXCommandEngine&) = delete;

    void Reset() override;
    void Begin() override;
    void Execute() override;
    void WaitForEngine(CommandEngine* pOther, uint64_t uiValue) override;
    void FlushBarriers() override;
    void WaitForGPU() override;
    void Signal() override;
    void ResetFence() override;
    // Asks without blocking: with 5 as the last value signalled and 4 completed, the queue is
    // still busy.
    bool IsIdle() override { return m_pFence->GetCompletedValue() >= m_uiFenceValue; }

    dx::CommandQueue* GetQueue() const { return m_pQueue.Get(); }
    dx::GraphicsCommandList* GetCommandList() const { return m_pCommandList.Get(); }
    dx::Fence* GetFence() const { return m_pFence.Get(); }
    std::vector<dx::ResourceBarrier>& GetPendingBarriers() { return m_vPendingBarriers; }

private:
    DX12RenderContext* m_pContext;
    dx::Ref<dx::CommandQueue> m_pQueue;
    dx::Ref<dx::GraphicsCommandList> m_pCommandList;
    dx::Ref<dx::Fence> m_pFence;
    dx::Ref<dx::CommandAllocator> m_pAllocator;
    std::vector<dx::ResourceBarrier> m_vPendingBarriers;
    dx::WaitEvent* m_pWaitEvent = nullptr;
};

/*
 * Handles are slot indices in the heap, and registered buffers belong to the manager until they
 * are unregistered or it is destroyed.
 */
#pragma once
// Per-model buffers in the shared "Model SRV" heap of 2048 slots.
#include "core/platform/rendering/ModelManager.h"
#include "core/platform/rendering/dx12/DXDescriptorHeap.h"

class DX12RenderContext;

class DXModelManager final : public ModelManager
{
public:
    static constexpr uint32_t kSlotCount = 2048;

    explicit DXModelManager(DX12RenderContext* pContext);
    ~DXModelManager() override;

    uint32_t Register(DXStructuredBuffer* pBuffer) override;
    void Unregister(uint32_t uiHandle) override;
    // The manager keeps ownership; the pointer must not outlive it.
    DXDescriptorHeap* GetHeap() const { return m_pHeap; }

private:
    DX12RenderContext* m_pDXContext;
    bool m_bOwnsHeap = true;
    DXDescriptorHeap* m_pHeap;
};

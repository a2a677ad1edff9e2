/*
 * Submits recorded commands to one GPU queue and tracks them with a fence. A round runs Reset,
 * Begin, recording, FlushBarriers and Execute, and Execute ends by signalling the fence that
 * WaitForGPU blocks on. The single allocator may be reset only when the submitted work is done, so
 * Reset waits first.
 */
#include "core/platform/rendering/dx12/DXCommandEngine.h"

#include <cerrno>

#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXHelper.h"

namespace
{
dx::CommandListType ListType(EngineType type)
{
    switch (type)
    {
    case EngineType::Copy:
        return dx::CommandListType::Copy;
    case EngineType::Compute:
        return dx::CommandListType::Compute;
    default:
        return dx::CommandListType::Direct;
    }
}
} // namespace

DXCommandEngine::DXCommandEngine(DX12RenderContext* pContext, const EngineDesc& desc) : m_pContext(pContext)
{
    m_Type = desc.m_Type;
    m_sName = desc.m_sName;
    dx::Device* pDevice = pContext->GetDevice();
    const dx::CommandListType type = ListType(m_Type);
    CheckHResult(pDevice->CreateCommandQueue(type, m_pQueue.ReleaseAndGetAddressOf()));
    CheckHResult(pDevice->CreateCommandAllocator(type, m_pAllocator.ReleaseAndGetAddressOf()));
    CheckHResult(pDevice->CreateCommandList(0, type, m_pAllocator.Get(), nullptr, m_pCommandList.ReleaseAndGetAddressOf()));
    // A new list is created open, and the list reset in Begin needs a closed one.
    CheckHResult(m_pCommandList->Close());
    CheckHResult(pDevice->CreateFence(0, m_pFence.ReleaseAndGetAddressOf()));
    m_pWaitEvent = dx::CreateWaitEvent();
    // An errno of 0 is replaced by ENOMEM, so that a missing event is not reported with a code
    // that means no error.
    if (!m_pWaitEvent)
        CheckHResult(dx::ResultFromSystemError(static_cast<uint32_t>(errno == 0 ? ENOMEM : errno)));
    WaitForGPU();
    m_uiFenceValue = 0;
    m_pFence->Signal(0);
    const std::wstring name = ToWide(m_sName);
    m_pQueue->SetName(name);
    m_pAllocator->SetName(name);
    m_pCommandList->SetName(name);
    m_pFence->SetName(name);
}

DXCommandEngine::~DXCommandEngine()
{
    ++m_uiFenceValue;
    CheckHResult(m_pQueue->Signal(m_pFence.Get(), m_uiFenceValue));
    CheckHResult(m_pFence->SetEventOnCompletion(m_uiFenceValue, m_pWaitEvent));
    m_pWaitEvent->Wait();
    dx::CloseWaitEvent(m_pWaitEvent);
}

void DXCommandEngine::Reset()
{
    WaitForGPU();
    CheckHResult(m_pAllocator->Reset());
}

void DXCommandEngine::Begin()
{
    // A second Begin keeps what has been recorded, since resetting the list would drop it.
    if (m_bRecording)
        return;
    m_bRecording = true;
    CheckHResult(m_pCommandList->Reset(m_pAllocator.Get(), nullptr));
}

// Pending barriers are not flushed here; those left in the vector miss this list.
void DXCommandEngine::Execute()
{
    CheckHResult(m_pCommandList->Close());
    m_bRecording = false;
    dx::GraphicsCommandList* lists[] = {m_pCommandList.Get()};
    m_pQueue->ExecuteCommandLists(1, lists);
    Signal();
}

void DXCommandEngine::WaitForEngine(CommandEngine* pOther, uint64_t uiValue)
{
    DXCommandEngine* pEngine = dynamic_cast<DXCommandEngine*>(pOther);
    // The wait is queued on the GPU and the processor goes on at once. Another kind of engine, or
    // null, is ignored.
    if (pEngine)
        CheckHResult(m_pQueue->Wait(pEngine->GetFence(), uiValue));
}

void DXCommandEngine::FlushBarriers()
{
    if (m_vPendingBarriers.empty())
        return;
    m_pCommandList->ResourceBarrier(static_cast<uint32_t>(m_vPendingBarriers.size()), m_vPendingBarriers.data());
    m_vPendingBarriers.clear();
}

void DXCommandEngine::WaitForGPU()
{
    CheckHResult(m_pFence->SetEventOnCompletion(m_uiFenceValue, m_pWaitEvent));
    m_pWaitEvent->Wait();
}

void DXCommandEngine::Signal()
{
    // The base class runs first, because the queue signals whatever value it leaves in
    // m_uiFenceValue.
    CommandEngine::Signal();
    CheckHResult(m_pQueue->Signal(m_pFence.Get(), m_uiFenceValue));
}

// Values taken before the reset must not be waited for afterwards, because the fence starts again
// at 0.
void DXCommandEngine::ResetFence()
{
    WaitForGPU();
    m_uiFenceValue = 0;
    m_pFence->Signal(0);
}

/*
 * Opens a small hidden SDL window, builds a swap chain on it and runs three rounds of clear, flush
 * and present: synchronised, with tearing allowed, and after a resize to smaller buffers.
 * PresentFrames does one round, while the test body supplies the window, the chain and a two-slot
 * descriptor heap. Without a video subsystem or a Vulkan window the test is skipped.
 */
#include <SDL2/SDL.h>

#include "D3D12Fixture.h"

namespace
{
// Presents a cleared back buffer to a desktop window, with and without vertical sync.
void PresentFrames(D3D12Fixture& fixture, dx::SwapChain* pSwapChain, dx::DescriptorHeap* pRtv, uint32_t uiSync,
                   uint32_t uiFlags)
{
    for (int frame = 0; frame < 3; ++frame)
    {
        const uint32_t index = pSwapChain->GetCurrentBackBufferIndex();
        // Scoped to one pass, so this function holds no back buffer when the caller goes on to
        // ResizeBuffers.
        dx::Ref<dx::Resource> pBuffer;
        ASSERT_EQ(pSwapChain->GetBuffer(index, pBuffer.ReleaseAndGetAddressOf()), dx::kOk);
        // Each back buffer has its own descriptor: index 1 lies one increment past the heap start.
        const dx::CpuDescriptorHandle handle{pRtv->GetCPUDescriptorHandleForHeapStart().m_uiPtr +
                                             index * fixture.m_pDevice->GetDescriptorHandleIncrementSize(dx::DescriptorHeapType::Rtv)};
        fixture.m_pDevice->CreateRenderTargetView(pBuffer.Get(), nullptr, handle);
        const float colour[4] = {0.0f, 0.5f, 1.0f, 1.0f};
        fixture.m_pList->ClearRenderTargetView(handle, colour, 0, nullptr);
        fixture.Flush();
        ASSERT_EQ(pSwapChain->Present(uiSync, uiFlags), dx::kOk);
        // With two buffers the index must alternate: 0 gives 1, and 1 gives 0.
        EXPECT_EQ(pSwapChain->GetCurrentBackBufferIndex(), 1 - index);
    }
}
} // namespace

TEST_F(D3D12Fixture, PresentsToADesktopWindow)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no display: " << SDL_GetError();
    SDL_Window* pWindow = SDL_CreateWindow("Swap chain", 0, 0, 96, 64, SDL_WINDOW_VULKAN | SDL_WINDOW_HIDDEN);
    if (!pWindow)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no Vulkan window: " << SDL_GetError();
    }
    {
        // This block ends before SDL_DestroyWindow, so the swap chain reference goes while its
        // window still exists.
        dx::SwapChainDesc desc;
        desc.m_uiWidth = 96;
        desc.m_uiHeight = 64;
        desc.m_uiFlags = dx::kSwapChainFlagAllowTearing;
        dx::Ref<dx::SwapChain> pSwapChain;
        ASSERT_EQ(m_pFactory->CreateSwapChainForWindow(m_pQueue.Get(), pWindow, desc, nullptr,
                                                       pSwapChain.ReleaseAndGetAddressOf()),
                  dx::kOk);
        dx::Ref<dx::DescriptorHeap> pRtv;
        ASSERT_EQ(m_pDevice->CreateDescriptorHeap(dx::DescriptorHeapType::Rtv, 2, 0, pRtv.ReleaseAndGetAddressOf()), dx::kOk);
        PresentFrames(*this, pSwapChain.Get(), pRtv.Get(), 1, 0);
        PresentFrames(*this, pSwapChain.Get(), pRtv.Get(), 0, dx::kPresentFlagAllowTearing);
        ASSERT_EQ(pSwapChain->ResizeBuffers(2, 48, 32, dx::Format::R8G8B8A8Unorm, 0), dx::kOk);
        PresentFrames(*this, pSwapChain.Get(), pRtv.Get(), 0, 0);
    }
    SDL_DestroyWindow(pWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

/*
 * Builds a chain of device objects in which each step needs the one before, so SetUp stops at its
 * first failure. The adapter comes from EnumWarpAdapter, the software one, so no graphics hardware
 * is needed. The list is open after SetUp and again after each Flush, so a test can record at
 * once.
 */
#pragma once
// A device on the first adapter with one direct queue, list and fence.
#include <gtest/gtest.h>

#include "standins/d3d12/D3D12.h"

struct D3D12Fixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ(dx::CreateFactory(0, m_pFactory.ReleaseAndGetAddressOf()), dx::kOk);
        ASSERT_EQ(m_pFactory->EnumWarpAdapter(m_pAdapter.ReleaseAndGetAddressOf()), dx::kOk);
        ASSERT_EQ(dx::CreateDevice(m_pAdapter.Get(), dx::FeatureLevel::Level11_0, m_pDevice.ReleaseAndGetAddressOf()),
                  dx::kOk);
        ASSERT_EQ(m_pDevice->CreateCommandQueue(dx::CommandListType::Direct, m_pQueue.ReleaseAndGetAddressOf()), dx::kOk);
        ASSERT_EQ(m_pDevice->CreateCommandAllocator(dx::CommandListType::Direct, m_pAllocator.ReleaseAndGetAddressOf()),
                  dx::kOk);
        ASSERT_EQ(m_pDevice->CreateCommandList(0, dx::CommandListType::Direct, m_pAllocator.Get(), nullptr,
                                               m_pList.ReleaseAndGetAddressOf()),
                  dx::kOk);
        ASSERT_EQ(m_pDevice->CreateFence(0, m_pFence.ReleaseAndGetAddressOf()), dx::kOk);
    }

    // Closes, runs and waits for the list, then opens it again.
    void Flush()
    {
        // The order matters: a list must be closed before it runs, and its allocator may be reset
        // only when the queue has finished with it. The null event makes the wait block right
        // here.
        ASSERT_EQ(m_pList->Close(), dx::kOk);
        dx::GraphicsCommandList* lists[] = {m_pList.Get()};
        m_pQueue->ExecuteCommandLists(1, lists);
        ASSERT_EQ(m_pQueue->Signal(m_pFence.Get(), ++m_uiFenceValue), dx::kOk);
        ASSERT_EQ(m_pFence->SetEventOnCompletion(m_uiFenceValue, nullptr), dx::kOk);
        ASSERT_EQ(m_pAllocator->Reset(), dx::kOk);
        ASSERT_EQ(m_pList->Reset(m_pAllocator.Get(), nullptr), dx::kOk);
    }

    dx::Ref<dx::Factory> m_pFactory;
    dx::Ref<dx::Adapter> m_pAdapter;
    dx::Ref<dx::Device> m_pDevice;
    dx::Ref<dx::CommandQueue> m_pQueue;
    dx::Ref<dx::CommandAllocator> m_pAllocator;
    dx::Ref<dx::GraphicsCommandList> m_pList;
    dx::Ref<dx::Fence> m_pFence;
    // Last value Flush signalled. A test that signals the fence itself does not move it: with the
    // fence at 5, a wait for 2 would not block.
    uint64_t m_uiFenceValue = 0;
};

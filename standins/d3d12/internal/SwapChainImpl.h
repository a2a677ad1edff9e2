/*
 * Declares the function that creates a swap chain for a queue.
 */
#pragma once
#include "standins/d3d12/D3D12.h"

namespace dx::vk
{
Result CreateSwapChain(CommandQueue* pQueue, void* pWindow, const SwapChainDesc& desc, SwapChain** ppSwapChain);
}

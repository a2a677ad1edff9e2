#pragma once
// Reading textures back to the CPU and writing them as PNG files: tests and screenshots.
#include <cstdint>
#include <string>
#include <vector>

#include "standins/d3d12/D3D12.h"

namespace dx
{
// Copies subresource 0 of a 2D texture into tightly packed rows on the queue and waits for it. The
// texture must be in the copy-source state or a state the queue may copy from.
Result ReadbackTexture(Device* pDevice, CommandQueue* pQueue, Resource* pTexture, std::vector<uint8_t>& vPixels);
// Four bytes a pixel; false when the file cannot be written.
bool WritePng(const std::string& sPath, uint32_t uiWidth, uint32_t uiHeight, const std::vector<uint8_t>& vRgba);
} // namespace dx

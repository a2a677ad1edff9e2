#pragma once
// The failure checks of every graphics call: a failed result is reported on the debugger output
// and ends the program.
#include "standins/d3d12/D3D12.h"

void CheckHResult(dx::Result result);
// Also reports why the device was removed; used for presenting.
void CheckDeviceHResult(dx::Result result, dx::Device* pDevice);
std::wstring ToWide(const std::string& sText);
// A buffer in upload memory, mapped for the processor to write.
dx::Ref<dx::Resource> CreateMappedUploadBuffer(dx::Device* pDevice, uint64_t uiBytes, void** ppMapped);

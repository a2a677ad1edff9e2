#pragma once
// The registry of per-model GPU buffers by model handle.
#include <cstdint>
#include <unordered_map>

class RenderContext;
class DXStructuredBuffer;

class ModelManager
{
public:
    explicit ModelManager(RenderContext* pContext) : m_pContext(pContext) {}
    virtual ~ModelManager() = default;
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;

    // Takes ownership of the buffer.
    virtual uint32_t Register(DXStructuredBuffer* pBuffer) = 0;
    virtual void Unregister(uint32_t uiHandle) = 0;

protected:
    RenderContext* m_pContext;
    std::unordered_map<uint32_t, DXStructuredBuffer*> m_mModels;
};

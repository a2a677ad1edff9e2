#pragma once
// A sampler description that the passes turn into static samplers.
#include <cstdint>

class RenderContext;

enum class SamplerFilter : uint32_t
{
    Linear = 0,
    Point = 1,
};
enum class SamplerAddressMode : uint32_t
{
    Wrap = 0,
};

class Sampler
{
public:
    Sampler(RenderContext* pContext, SamplerFilter filter, SamplerAddressMode addressMode)
        : m_pContext(pContext), m_Filter(filter), m_AddressMode(addressMode)
    {
    }
    virtual ~Sampler() = default;

    SamplerFilter GetFilter() const { return m_Filter; }
    // Used for u, v and w.
    SamplerAddressMode GetAddressMode() const { return m_AddressMode; }

private:
    RenderContext* m_pContext;
    SamplerFilter m_Filter;
    SamplerAddressMode m_AddressMode;
};

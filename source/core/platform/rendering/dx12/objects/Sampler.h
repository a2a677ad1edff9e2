#pragma once
// A sampler description that the passes turn into static samplers.
#include "standins/d3d12/Types.h"

class DX12RenderContext;

class Sampler
{
public:
    Sampler(DX12RenderContext* pContext, dx::Filter filter, dx::AddressMode addressMode)
        : m_pContext(pContext), m_Filter(filter), m_AddressMode(addressMode)
    {
    }
    virtual ~Sampler() = default;

    dx::Filter GetFilter() const { return m_Filter; }
    // Used for u, v and w.
    dx::AddressMode GetAddressMode() const { return m_AddressMode; }

private:
    DX12RenderContext* m_pContext;
    dx::Filter m_Filter;
    dx::AddressMode m_AddressMode;
};

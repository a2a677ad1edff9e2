/*
 * Ties a texture to the descriptors that point at it. The resource is either created here or
 * handed in, and Resize, SetResource and SwapResource change it and then go through
 * m_vRegistrations to write descriptors for the new one. The order matters, since a descriptor
 * refers to the resource it was written with. The tracked m_State is the state a new resource is
 * created in, and it travels with the resource in a swap.
 */
#include "core/platform/rendering/dx12/objects/DXView.h"

#include <algorithm>
#include <utility>

#include "core/Assert.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXHelper.h"

DXView::DXView(DX12RenderContext* pContext, const ViewDesc& desc)
    : m_pContext(pContext), m_uiDimension(desc.m_uiDimension), m_uiWidth(desc.m_uiWidth), m_uiHeight(desc.m_uiHeight),
      m_uiDepth(desc.m_uiDepth), m_Format(desc.m_Format), m_State(desc.m_State), m_Usage(desc.m_Usage),
      m_sName(desc.m_sName)
{
    CreateResource();
}

DXView::DXView(DX12RenderContext* pContext, const ViewDesc& desc, dx::Resource* pResource)
    : m_pContext(pContext), m_uiDimension(desc.m_uiDimension), m_uiWidth(desc.m_uiWidth), m_uiHeight(desc.m_uiHeight),
      m_uiDepth(desc.m_uiDepth), m_Format(desc.m_Format), m_State(desc.m_State), m_Usage(desc.m_Usage),
      m_sName(desc.m_sName), m_pResource(pResource)
{
}

dx::ClearValue DXView::GetClearValue() const
{
    dx::ClearValue clear;
    clear.m_Format = m_Format;
    // A depth target gets 1.0, the far end of the 0 to 1 range, and an R32Float target gets the
    // largest finite float in red; other formats keep the defaults of ClearValue.
    if (m_Usage == ViewUsage::DepthTarget)
    {
        clear.m_fDepth = 1.0f;
        clear.m_uiStencil = 0;
    }
    else if (m_Format == dx::Format::R32Float)
    {
        clear.m_Color[0] = 3.402823466e38f;
    }
    return clear;
}

void DXView::CreateResource()
{
    m_pResource.Reset();
    // The old resource is already gone, so a zero width or height leaves the view with none, and
    // GetResource returns null.
    if (m_uiWidth == 0 || m_uiHeight == 0)
        return;
    dx::ResourceDesc desc;
    if (m_uiDimension == 3)
        desc.m_Dimension = dx::ResourceDimension::Texture2D;
    else if (m_uiDimension == 4)
        desc.m_Dimension = dx::ResourceDimension::Texture3D;
    else
    {
        KM_ASSERT(false, "false");
        return;
    }
    desc.m_uiWidth = m_uiWidth;
    desc.m_uiHeight = m_uiHeight;
    // Only a 3D texture uses the depth, raised to at least 1; a 2D texture is an array of one.
    desc.m_uiDepthOrArraySize = static_cast<uint16_t>(m_uiDimension == 4 ? std::max(m_uiDepth, 1u) : 1u);
    desc.m_uiMipLevels = 1;
    desc.m_Format = m_Format;
    // One of the two flags is set for each usage, Texture included, which matters because Direct3D
    // accepts a clear value only for a resource that can be a target.
    desc.m_uiFlags =
        m_Usage == ViewUsage::DepthTarget ? dx::kResourceFlagAllowDepthStencil : dx::kResourceFlagAllowRenderTarget;
    const dx::ClearValue clear = GetClearValue();
    dx::HeapProperties heap;
    // Created in m_State, so the tracked state is right from the start, also after a resize.
    CheckHResult(m_pContext->GetDevice()->CreateCommittedResource(heap, desc, m_State, &clear,
                                                                  m_pResource.ReleaseAndGetAddressOf()));
    m_pResource->SetName(ToWide(m_sName));
}

void DXView::Resize(uint32_t uiWidth, uint32_t uiHeight, uint32_t uiDepth)
{
    m_uiWidth = uiWidth;
    m_uiHeight = uiHeight;
    m_uiDepth = uiDepth;
    CreateResource();
    WriteDescriptors();
}

void DXView::SetResource(dx::Resource* pResource)
{
    m_pResource = dx::Ref<dx::Resource>(pResource);
    // Format, depth and tracked state stay as they were; a null resource also keeps the last size.
    if (pResource)
    {
        m_uiWidth = static_cast<uint32_t>(pResource->GetDesc().m_uiWidth);
        m_uiHeight = pResource->GetDesc().m_uiHeight;
    }
    WriteDescriptors();
}

void DXView::SwapResource(DXView& other)
{
    // The descriptors are built from each view's own format and the sizes are not swapped, so a
    // mismatch would leave both views wrong.
    KM_ASSERT(m_uiWidth == other.m_uiWidth && m_uiHeight == other.m_uiHeight && m_uiDepth == other.m_uiDepth &&
                  m_Format == other.m_Format,
              "Views trade resources of one size and format");
    std::swap(m_pResource, other.m_pResource);
    // The state belongs to the resource, so barriers built from GetState stay right only if it
    // moves along.
    std::swap(m_State, other.m_State);
    WriteDescriptors();
    other.WriteDescriptors();
}

void DXView::WriteDescriptors()
{
    for (const Registration& registration : m_vRegistrations)
        WriteDescriptor(registration.m_pPass, registration.m_uiSlot, registration.m_Kind);
}

void DXView::Register(RenderPass* pPass, uint32_t uiSlot, ViewKind kind)
{
    const bool bKnown = std::any_of(m_vRegistrations.begin(), m_vRegistrations.end(),
                                    [pPass](const Registration& registration) { return registration.m_pPass == pPass; });
    if (!bKnown)
        m_vRegistrations.push_back({pPass, uiSlot, kind});
    WriteDescriptor(pPass, uiSlot, kind);
}

void DXView::WriteDescriptor(RenderPass* pPass, uint32_t uiSlot, ViewKind kind)
{
    if (!pPass || !m_pResource)
        return;
    const dx::CpuDescriptorHandle handle{pPass->GetDescriptorHandle(kind, uiSlot)};
    if (handle.m_uiPtr == 0)
        return;
    dx::Device* pDevice = m_pContext->GetDevice();
    switch (kind)
    {
    case ViewKind::RenderTarget:
    {
        dx::RenderTargetViewDesc desc;
        desc.m_Format = m_Format;
        pDevice->CreateRenderTargetView(m_pResource.Get(), &desc, handle);
        break;
    }
    case ViewKind::DepthStencil:
    {
        dx::DepthStencilViewDesc desc;
        desc.m_Format = m_Format;
        pDevice->CreateDepthStencilView(m_pResource.Get(), &desc, handle);
        break;
    }
    case ViewKind::ShaderResource:
    {
        if (m_uiDimension != 3 && m_uiDimension != 4)
        {
            KM_ASSERT(false, "false");
            return;
        }
        dx::ShaderResourceViewDesc desc;
        desc.m_Format = m_Format;
        desc.m_Dimension = m_uiDimension == 4 ? dx::ViewDimension::Texture3D : dx::ViewDimension::Texture2D;
        desc.m_uiMipLevels = 1;
        pDevice->CreateShaderResourceView(m_pResource.Get(), &desc, handle);
        break;
    }
    default:
        KM_ASSERT(false, "false");
        break;
    }
}

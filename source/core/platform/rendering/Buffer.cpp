/*
 * Collects buffer contents on the CPU in one of two ways: values copied into staging memory, or a
 * caller's array that is only pointed to. Reset starts the next round of filling.
 */
#include "core/platform/rendering/Buffer.h"

#include <cstring>

#include "core/Assert.h"

Buffer::Buffer(const BufferDesc& desc)
    : m_Usage(desc.m_Usage), m_Kind(desc.m_Kind), m_sName(desc.m_sName), m_bResetClearsStaging(desc.m_bResetClearsStaging)
{
}

void Buffer::AddBytes(const void* pValue, uint32_t uiSize)
{
    ++m_uiValueCount;
    m_uiTotalSize += uiSize;
    // All added values together form one instance: a matrix and a vector give one of 80 bytes.
    m_uiInstanceSize = m_uiTotalSize;
    if (m_vStaging.size() < m_uiTotalSize)
        m_vStaging.resize(m_uiTotalSize);
    if (m_vStagingSizes.size() < m_uiValueCount)
        m_vStagingSizes.push_back(uiSize);
    std::memcpy(m_vStaging.data() + m_uiTotalSize - uiSize, pValue, uiSize);
    // Taken anew after each value, because growing the vector can move its memory.
    m_pData = m_vStaging.data();
    m_uiInstanceCount = 1;
}

void Buffer::SetData(const void* pData, uint32_t uiInstanceSize, uint32_t uiCount)
{
    m_uiInstanceCount += uiCount;
    m_uiTotalSize += uiCount * uiInstanceSize;
    // The instance size may only change after a Reset.
    KM_ASSERT(m_uiInstanceSize == 0 || m_uiInstanceSize == uiInstanceSize,
              "m_uiInstanceSize == 0 || m_uiInstanceSize == instanceSize");
    m_uiInstanceSize = uiInstanceSize;
    m_pData = static_cast<const uint8_t*>(pData);
}

void Buffer::Reset()
{
    m_uiTotalSize = 0;
    m_uiValueCount = 0;
    m_uiInstanceCount = 0;
    m_uiInstanceSize = 0;
    // Otherwise the staging memory keeps its size and is overwritten from the start.
    if (m_bResetClearsStaging)
    {
        m_vStaging.clear();
        m_vStagingSizes.clear();
    }
}

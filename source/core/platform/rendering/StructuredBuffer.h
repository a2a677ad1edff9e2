#pragma once
// A large array the CPU writes in place and the GPU reads every frame, in one or two copies. This
// part keeps the copies in system memory, which is all a back end without a device needs; a back end
// that draws places them in mapped GPU memory instead.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Event.h"

class StructuredBuffer
{
public:
    StructuredBuffer(const std::string& sName, uint32_t uiUsage, bool bTwoCopies)
        : m_uiUsage(uiUsage), m_bTwoCopies(bTwoCopies), m_sName(sName)
    {
    }
    virtual ~StructuredBuffer() = default;
    StructuredBuffer(const StructuredBuffer&) = delete;
    StructuredBuffer& operator=(const StructuredBuffer&) = delete;

    // False when count and size are the current ones (contents kept); otherwise re-creates the
    // copies zero-filled.
    virtual bool Resize(uint32_t uiCount, uint32_t uiElementSize);
    // Makes the other copy current and tells the subscribers its address.
    void SwapCopies();

    Event<uint32_t*> m_OnPointerChanged;

    uint32_t* GetCurrentCells() const { return static_cast<uint32_t*>(m_pCpu[m_uiCurrentCopy]); }
    void* GetCopy(uint32_t uiCopy) const { return uiCopy < 2 ? m_pCpu[uiCopy] : nullptr; }
    uint32_t GetCurrentCopy() const { return m_uiCurrentCopy; }
    uint32_t GetElementCount() const { return m_uiElementCount; }
    uint32_t GetElementSize() const { return m_uiElementSize; }
    uint32_t GetCopyCount() const { return m_bTwoCopies ? 2 : 1; }
    uint32_t GetUsage() const { return m_uiUsage; }
    const std::string& GetName() const { return m_sName; }

protected:
    // Takes the new count and size and frees the copies; false when both are the current ones.
    bool ChangeSize(uint32_t uiCount, uint32_t uiElementSize);
    virtual void Release();

    uint32_t m_uiUsage;
    uint32_t m_uiElementSize = 0;
    uint32_t m_uiElementCount = 0;
    bool m_bTwoCopies;
    std::string m_sName;
    uint32_t m_uiCurrentCopy = 0;
    void* m_pCpu[2] = {nullptr, nullptr};

private:
    std::vector<uint8_t> m_vSystemCopies[2];
};

#pragma once
// The API-neutral part of a per-frame GPU buffer: values staged on the CPU, appended one by one or
// handed over as an array of instances.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

enum class BufferUsage : uint32_t
{
    ReadOnly = 0,
    ReadWrite = 1,
};
enum class BufferKind : uint32_t
{
    Constant = 0,
    Structured = 1,
};

struct BufferDesc
{
    BufferUsage m_Usage = BufferUsage::ReadOnly;
    BufferKind m_Kind = BufferKind::Constant;
    std::string m_sName = "Unnamed";
    bool m_bResetClearsStaging = false;
};

class Buffer
{
public:
    explicit Buffer(const BufferDesc& desc);
    virtual ~Buffer() = default;

    void AddMatrix(const glm::mat4& matrix) { AddBytes(&matrix, sizeof(matrix)); }
    void AddVector(const glm::vec4& vector) { AddBytes(&vector, sizeof(vector)); }
    // Four bytes: a float, a signed or an unsigned integer.
    template <typename T>
    void AddValue(T value)
    {
        static_assert(sizeof(T) == 4, "buffer values are four bytes");
        AddBytes(&value, 4);
    }
    // The array stays the caller's and must live until the upload.
    void SetData(const void* pData, uint32_t uiInstanceSize, uint32_t uiCount);
    void Reset();

    const std::string& GetName() const { return m_sName; }
    BufferKind GetKind() const { return m_Kind; }
    BufferUsage GetUsage() const { return m_Usage; }
    uint32_t GetTotalSize() const { return m_uiTotalSize; }
    uint32_t GetInstanceSize() const { return m_uiInstanceSize; }
    uint32_t GetInstanceCount() const { return m_uiInstanceCount; }
    uint32_t GetValueCount() const { return m_uiValueCount; }
    const uint8_t* GetData() const { return m_pData; }

protected:
    void AddBytes(const void* pValue, uint32_t uiSize);

    BufferUsage m_Usage;
    BufferKind m_Kind;
    std::string m_sName;
    bool m_bResetClearsStaging;
    std::vector<uint8_t> m_vStaging;
    std::vector<uint32_t> m_vStagingSizes;
    const uint8_t* m_pData = nullptr;
    uint32_t m_uiTotalSize = 0;
    uint32_t m_uiUploadedSize = 0;
    uint32_t m_uiValueCount = 0;
    uint32_t m_uiInstanceCount = 0;
    uint32_t m_uiInstanceSize = 0;
};

/*
 * Implements the parts of the graphics layer that need no device: reference counting, result
 * texts, format sizes, description builders and a memory blob. An object is born with one
 * reference, so a blob from CreateBlob is freed by a single Release unless someone adds more. The
 * builders set just the fields their kind needs and leave the others at their defaults.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "standins/d3d12/D3D12.h"

namespace dx
{
// Relaxed order is enough, because the caller must already hold a reference that keeps the object
// alive.
void Object::AddRef() { m_uiReferences.fetch_add(1, std::memory_order_relaxed); }

uint32_t Object::Release()
{
    // fetch_sub returns the old count, hence the extra subtraction. Acquire-release order makes
    // other threads' writes to the object visible before the last holder deletes it.
    const uint32_t remaining = m_uiReferences.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
        delete this;
    // A local copy, so it can still be read after the object is deleted.
    return remaining;
}

std::string ResultText(Result result)
{
    switch (result)
    {
    case kOk:
        return "The operation completed successfully.";
    case kFalse:
        return "The operation completed with nothing to do.";
    case kFail:
        return "Unspecified error";
    case kNotImplemented:
        return "Not implemented";
    case kOutOfMemory:
        return "Not enough memory resources are available to complete this operation.";
    case kInvalidArg:
        return "The parameter is incorrect.";
    case kInvalidCall:
        return "The application made a call that is invalid.";
    case kNotFound:
        return "The object was not found.";
    case kDeviceRemoved:
        return "The GPU device instance has been suspended.";
    case kUnsupported:
        return "The requested functionality is not supported by the device or the driver.";
    default:
        break;
    }
    // The longest text takes 25 bytes: 16 of prefix, 8 hex digits and the terminator.
    char text[48];
    std::snprintf(text, sizeof(text), "Unknown error 0x%08X", static_cast<uint32_t>(result));
    return text;
}

Result ResultFromSystemError(uint32_t error)
{
    // Zero and values with the top bit set pass through unchanged, so a code that is already a
    // failure result is not wrapped twice.
    if (static_cast<int32_t>(error) <= 0)
        return static_cast<Result>(error);
    // Builds a failure code from the low 16 bits with facility 7: error 2 becomes 0x80070002.
    return static_cast<Result>((error & 0xffffu) | (7u << 16) | 0x80000000u);
}

// Size of one texel or element. Unknown gives 0, so check before dividing by it.
uint32_t FormatBytes(Format format)
{
    switch (format)
    {
    case Format::R32G32B32A32Float:
        return 16;
    case Format::R32G32B32Float:
        return 12;
    case Format::R32G32Float:
        return 8;
    case Format::R8G8B8A8Unorm:
    case Format::R8G8B8A8Uint:
    case Format::D32Float:
    case Format::R32Float:
    case Format::R32Uint:
    case Format::B8G8R8A8Unorm:
        return 4;
    case Format::R16Uint:
        return 2;
    case Format::R8Unorm:
        return 1;
    case Format::Unknown:
        break;
    }
    return 0;
}

ResourceDesc ResourceDesc::Buffer(uint64_t bytes, uint32_t flags)
{
    ResourceDesc desc;
    desc.m_Dimension = ResourceDimension::Buffer;
    desc.m_uiWidth = bytes;
    // Direct3D 12 requires the row-major layout for buffers.
    desc.m_Layout = TextureLayout::RowMajor;
    desc.m_uiFlags = flags;
    return desc;
}

ResourceDesc ResourceDesc::Texture2D(Format format, uint64_t width, uint32_t height, uint32_t flags)
{
    ResourceDesc desc;
    desc.m_Dimension = ResourceDimension::Texture2D;
    desc.m_uiWidth = width;
    desc.m_uiHeight = height;
    desc.m_Format = format;
    desc.m_uiFlags = flags;
    return desc;
}

// The before state must match the state the resource is in when the barrier executes.
ResourceBarrier ResourceBarrier::Transition(Resource* pResource, uint32_t before, uint32_t after)
{
    ResourceBarrier barrier;
    barrier.m_Type = BarrierType::Transition;
    barrier.m_pResource = pResource;
    barrier.m_StateBefore = before;
    barrier.m_StateAfter = after;
    return barrier;
}

// Makes later unordered accesses wait for earlier ones without a change of state.
ResourceBarrier ResourceBarrier::UnorderedAccess(Resource* pResource)
{
    ResourceBarrier barrier;
    barrier.m_Type = BarrierType::UnorderedAccess;
    barrier.m_pResource = pResource;
    return barrier;
}

namespace
{
class BlobImpl final : public Blob
{
public:
    // The bytes start as zeros and the vector is never resized, so pointers into it hold for the
    // blob's lifetime.
    explicit BlobImpl(size_t bytes) : m_vBytes(bytes) {}
    const void* GetBufferPointer() const override { return m_vBytes.data(); }
    size_t GetBufferSize() const override { return m_vBytes.size(); }
    uint8_t* Data() { return m_vBytes.data(); }

private:
    std::vector<uint8_t> m_vBytes;
};
} // namespace

Result CreateBlob(size_t bytes, Blob** ppBlob)
{
    if (!ppBlob)
        return kInvalidArg;
    *ppBlob = new BlobImpl(bytes);
    return kOk;
}
} // namespace dx

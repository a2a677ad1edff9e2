#pragma once
// A callback tagged with the identity of whoever subscribed it.
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

// FNV-1a over the eight bytes of the owner's address, least significant byte first. The owner is
// never dereferenced, so any object (or null) can own a subscription.
inline uint64_t MakeOwnerId(const void* pOwner)
{
    uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pOwner));
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int byteIndex = 0; byteIndex < 8; ++byteIndex)
    {
        hash ^= (address >> (8 * byteIndex)) & 0xffu;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

template <typename... Args>
class Delegate
{
public:
    Delegate(std::function<void(Args...)> callable, const void* pOwner)
        : m_Callable(std::move(callable)), m_uiOwnerId(MakeOwnerId(pOwner))
    {
    }

    void operator()(Args... args) const { m_Callable(args...); }
    uint64_t GetOwnerId() const { return m_uiOwnerId; }

private:
    std::function<void(Args...)> m_Callable;
    uint64_t m_uiOwnerId;
};

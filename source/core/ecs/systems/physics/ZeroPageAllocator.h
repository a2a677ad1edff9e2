#pragma once
// Storage for large arrays whose empty element is all zero bytes (the chunks' voxels): memory comes
// zero-filled from calloc, and an element value-initialised into it is left as those bytes. The
// system maps zero pages only when they are first touched, so a chunk array that is mostly air costs
// neither the writes nor the page faults of clearing it. Elements built from a value are constructed
// as usual.
//
// The bytes left in place are only those of fresh memory: an array of this storage must grow only into
// capacity it never used (from empty, or past its capacity), never back into room a shrink freed.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

template <typename T>
class ZeroPageAllocator
{
public:
    using value_type = T;

    ZeroPageAllocator() = default;
    template <typename U>
    ZeroPageAllocator(const ZeroPageAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t uiCount)
    {
        void* pMemory = std::calloc(uiCount, sizeof(T));
        if (!pMemory)
            throw std::bad_alloc();
        return static_cast<T*>(pMemory);
    }
    void deallocate(T* pMemory, size_t) noexcept { std::free(pMemory); }

    template <typename U>
    void construct(U*) noexcept
    {
    }
    template <typename U, typename... Arguments>
    void construct(U* pElement, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(pElement)) U(std::forward<Arguments>(arguments)...);
    }

    template <typename U>
    bool operator==(const ZeroPageAllocator<U>&) const noexcept
    {
        return true;
    }
};

#pragma once

#include <cstddef>
#include <cstring>
#include <new>

// A zero-initialised array allocated once (in a component's init) and freed in its release.
// Allocation never throws: a component's init answers 1 when memory cannot be had.
template <typename T> class HeapArray
{
public:
    HeapArray() = default;
    HeapArray(const HeapArray&) = delete;
    HeapArray& operator=(const HeapArray&) = delete;
    ~HeapArray() { free(); }

    // Replaces any previous contents; false when memory runs out (the array is then empty).
    [[nodiscard]] bool allocate(std::size_t count) noexcept
    {
        free();
        items = new (std::nothrow) T[count]();
        if (items == nullptr)
            return false;
        length = count;
        return true;
    }

    void free() noexcept
    {
        delete[] items;
        items = nullptr;
        length = 0;
    }

    void fill(const T& value) noexcept
    {
        for (std::size_t i = 0; i < length; ++i)
            items[i] = value;
    }

    void zero() noexcept
    {
        if (items != nullptr)
            std::memset(static_cast<void*>(items), 0, length * sizeof(T));
    }

    T* data() noexcept { return items; }
    const T* data() const noexcept { return items; }
    std::size_t size() const noexcept { return length; }
    bool empty() const noexcept { return items == nullptr; }
    T& operator[](std::size_t i) noexcept { return items[i]; }
    const T& operator[](std::size_t i) const noexcept { return items[i]; }

private:
    T* items = nullptr;
    std::size_t length = 0;
};

#pragma once
// Counted handle shared between modules. Its layout is fixed: object pointer, owns flag, pointer to a
// 32-bit count shared by every copy, and the function that frees that count, so that a count
// allocated by one module is freed by the same module whichever copy goes last.

#include "sdk/mxf/Platform/Synchronization.hpp"
#include "sdk/mxf/Platform/malloc_alloc.hpp"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace MXF::SDK::Templates {

// Count policy with atomic changes.
struct LockedCounter {
    static std::int32_t increment(std::int32_t* count) { return Platform::Synchronization::AtomicIncrement(count); }
    static std::int32_t decrement(std::int32_t* count) { return Platform::Synchronization::AtomicDecrement(count); }
    static std::int32_t load(const std::int32_t* count) { return Platform::Synchronization::AtomicLoad(count); }
};

template <class T, class Counter = LockedCounter>
class SharedPtr {
public:
    using FreeCountFunction = void (*)(void*);

    // Empty handle: null pointer, owns nothing, a count of its own starting at 1.
    SharedPtr() : ptr_(nullptr), owns_(false), count_(NewCount()), freeCount_(&Platform::malloc_alloc::deallocate) {}

    explicit SharedPtr(T* object, bool owns = true)
        : ptr_(object), owns_(owns), count_(nullptr), freeCount_(&Platform::malloc_alloc::deallocate)
    {
        try {
            count_ = NewCount();
        } catch (...) {
            if (owns)
                delete object;
            throw;
        }
    }

    SharedPtr(const SharedPtr& other) noexcept
        : ptr_(other.ptr_), owns_(other.owns_), count_(other.count_), freeCount_(other.freeCount_)
    {
        Counter::increment(count_);
    }

    // A handle to a derived object converts to a handle to its base; the count stays shared, so the
    // last copy may be a base handle and the base must delete polymorphically.
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    SharedPtr(const SharedPtr<U, Counter>& other) noexcept
        : ptr_(other.ptr_), owns_(other.owns_), count_(other.count_), freeCount_(other.freeCount_)
    {
        static_assert(std::has_virtual_destructor_v<T>, "base handles need a virtual destructor");
        Counter::increment(count_);
    }

    SharedPtr& operator=(const SharedPtr& other) noexcept
    {
        SharedPtr copy(other);
        swap(copy);
        return *this;
    }

    ~SharedPtr() { Release(); }

    // Back to an empty handle; the previous reference is released.
    void reset() { SharedPtr().swap(*this); }
    void reset(T* object, bool owns = true) { SharedPtr(object, owns).swap(*this); }

    void swap(SharedPtr& other) noexcept
    {
        std::swap(ptr_, other.ptr_);
        std::swap(owns_, other.owns_);
        std::swap(count_, other.count_);
        std::swap(freeCount_, other.freeCount_);
    }

    T* get() const noexcept { return ptr_; }
    T& operator*() const noexcept { return *ptr_; }
    T* operator->() const noexcept { return ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }
    bool owns() const noexcept { return owns_; }
    std::int32_t useCount() const noexcept { return Counter::load(count_); }

    // A handle of a derived type sharing this count, or an empty handle when the object is not one.
    template <class U>
    SharedPtr<U, Counter> dynamicCast() const
    {
        U* target = dynamic_cast<U*>(ptr_);
        if (!target)
            return SharedPtr<U, Counter>();
        SharedPtr<U, Counter> result;
        result.Release();
        result.ptr_ = target;
        result.owns_ = owns_;
        result.count_ = count_;
        result.freeCount_ = freeCount_;
        Counter::increment(count_);
        return result;
    }

private:
    template <class, class>
    friend class SharedPtr;

    static std::int32_t* NewCount()
    {
        auto* count = static_cast<std::int32_t*>(Platform::malloc_alloc::allocate(sizeof(std::int32_t)));
        *count = 1;
        return count;
    }

    void Release() noexcept
    {
        if (!count_)
            return;
        if (Counter::decrement(count_) == 0) {
            if (owns_ && ptr_)
                delete ptr_;
            freeCount_(count_);
        }
        ptr_ = nullptr;
        count_ = nullptr;
    }

    T* ptr_;
    bool owns_;
    std::int32_t* count_;
    FreeCountFunction freeCount_;
};

template <class T, class C>
bool operator==(const SharedPtr<T, C>& a, const SharedPtr<T, C>& b) noexcept
{
    return a.get() == b.get();
}

} // namespace MXF::SDK::Templates

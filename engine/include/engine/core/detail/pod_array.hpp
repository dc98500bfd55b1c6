#pragma once
// Not API: a growable array of trivially copyable values on malloc/realloc, so that large arrays grow
// in place (the kernel remaps pages) instead of being copied and touched again.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace engine::detail {

// Grows a buffer from `old_bytes` to `new_bytes`, keeping its contents. Large buffers are mapped
// directly (huge pages where the system allows) and grow by remapping.
void* grow_buffer(void* old, std::size_t old_bytes, std::size_t new_bytes);
// Frees a buffer made by grow_buffer with its current size.
void free_buffer(void* p, std::size_t bytes);

template <class T>
class PodArray {
    static_assert(std::is_trivially_copyable_v<T>, "PodArray holds trivially copyable values");

public:
    PodArray() = default;
    PodArray(const PodArray&) = delete;
    PodArray& operator=(const PodArray&) = delete;
    ~PodArray() { free_buffer(data_, capacity_ * sizeof(T)); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    void reserve(std::size_t n) {
        if (n <= capacity_) return;
        data_ = static_cast<T*>(grow_buffer(data_, capacity_ * sizeof(T), n * sizeof(T)));
        capacity_ = n;
    }
    void push_back(const T& v) {
        if (size_ == capacity_) reserve(capacity_ < 16 ? 16 : capacity_ * 2);
        data_[size_++] = v;
    }
    // Appends where the caller has reserved room.
    void push_back_reserved(const T& v) { data_[size_++] = v; }
    void pop_back() { --size_; }
    // Shrinks, or grows filling new elements with `fill`.
    void resize(std::size_t n, const T& fill = T{}) {
        if (n > capacity_) reserve(n > capacity_ * 2 ? n : capacity_ * 2);
        for (std::size_t i = size_; i < n; ++i) data_[i] = fill;
        size_ = n;
    }
    void clear() { size_ = 0; }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace engine::detail

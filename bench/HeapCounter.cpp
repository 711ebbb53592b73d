/*
 * Replaces the global operator new and operator delete so that heap use between two points can be
 * measured. The throwing, nothrow, array, sized and aligned forms all end in one of three helpers:
 * two that allocate and one that frees. While the shared flag is on, these add a block's usable
 * size to a shared total or take it off. start() zeroes the total and sets the flag; stop() only
 * clears the flag, so the total can still be read afterwards.
 */
#include "bench/HeapCounter.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace navubench {

namespace {

// Both variables have constant initialisers, so they are valid even for allocations made while
// other static objects are being constructed.
bool counting = false;
// Signed, because freeing blocks older than start() can take it below zero.
std::ptrdiff_t countedBytes = 0;

void* allocate(std::size_t size) {
    // malloc may answer a size of 0 with null, which would look like a failure here, while
    // operator new has to return a real pointer.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    if (counting) {
        // The usable size can exceed the request, and deallocate takes off the same measure: a
        // 20-byte request given 24 usable bytes adds 24 and later subtracts 24.
        countedBytes += static_cast<std::ptrdiff_t>(::malloc_usable_size(block));
    }
    return block;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    // The memory resources ask for the alignment of their element type, down
    // to 1 for characters, where posix_memalign takes no less than a pointer's.
    const std::size_t atLeast = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    void* block = nullptr;
    // posix_memalign wants a power of two that is a multiple of the pointer size. With 8-byte
    // pointers an alignment of 1 is raised to 8 and one of 64 stays. Failure comes back as the
    // return value.
    if (::posix_memalign(&block, atLeast, size == 0 ? 1 : size) != 0) {
        throw std::bad_alloc();
    }
    if (counting) {
        countedBytes += static_cast<std::ptrdiff_t>(::malloc_usable_size(block));
    }
    return block;
}

// Serves both allocating helpers, since free also takes blocks from posix_memalign. That is why
// the delete forms can ignore the size and alignment they are given.
void deallocate(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    // A block made before start() and freed after it lowers the count, as it
    // lowers what is in use.
    if (counting) {
        // The size has to be read before the block is freed.
        countedBytes -= static_cast<std::ptrdiff_t>(::malloc_usable_size(block));
    }
    std::free(block);
}

}  // namespace

void HeapCounter::start() {
    countedBytes = 0;
    counting = true;
}

void HeapCounter::stop() {
    counting = false;
}

std::ptrdiff_t HeapCounter::liveBytes() {
    return countedBytes;
}

}  // namespace navubench

void* operator new(std::size_t size) {
    return navubench::allocate(size);
}
void* operator new[](std::size_t size) {
    return navubench::allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The function is noexcept, so an exception that got past this handler would end the process.
    try {
        return navubench::allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return navubench::allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept {
    navubench::deallocate(block);
}
void operator delete[](void* block) noexcept {
    navubench::deallocate(block);
}
void operator delete(void* block, std::size_t) noexcept {
    navubench::deallocate(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    navubench::deallocate(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    navubench::deallocate(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    navubench::deallocate(block);
}
// The aligned forms, through which the standard memory resources take their
// memory from the heap.
void* operator new(std::size_t size, std::align_val_t alignment) {
    return navubench::allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return navubench::allocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return navubench::allocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return navubench::allocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* block, std::align_val_t) noexcept {
    navubench::deallocate(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    navubench::deallocate(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    navubench::deallocate(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    navubench::deallocate(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    navubench::deallocate(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    navubench::deallocate(block);
}

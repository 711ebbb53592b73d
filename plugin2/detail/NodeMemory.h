#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

namespace navu::plugin2::detail {

// Memory for the nodes of one node-based container: blocks of the size it
// first asks for, cut from chunks that are kept until the resource goes and
// taken back onto a free list; any other size comes from the heap. Giving
// back thousands of nodes at once then gives nothing back to the heap, which
// would merge every block at its next large request, and the next nodes
// reuse them. Not safe for concurrent use.
class NodeMemory final : public std::pmr::memory_resource {
public:
    NodeMemory() = default;
    NodeMemory(const NodeMemory&) = delete;
    NodeMemory& operator=(const NodeMemory&) = delete;

private:
    static constexpr std::size_t kBlocksPerChunk = 256;

    struct FreeBlock {
        FreeBlock* next;
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    bool isBlock(std::size_t bytes, std::size_t alignment) const {
        return bytes <= blockSize && bytes > blockSize - alignof(std::max_align_t) &&
               alignment <= alignof(std::max_align_t);
    }

    // Zero until the first request fixes it.
    std::size_t blockSize = 0;
    FreeBlock* freeBlocks = nullptr;
    // The part of the last chunk no block was ever cut from.
    std::byte* uncut = nullptr;
    std::size_t uncutBlocks = 0;
    std::vector<std::unique_ptr<std::byte[]>> chunks;
};

}  // namespace navu::plugin2::detail

#include "plugin2/detail/NodeMemory.h"

#include <new>

namespace navu::plugin2::detail {

void* NodeMemory::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (blockSize == 0 && bytes > 0 && alignment <= alignof(std::max_align_t)) {
        constexpr std::size_t kUnit = alignof(std::max_align_t);
        blockSize = (bytes + kUnit - 1) / kUnit * kUnit;
    }
    if (!isBlock(bytes, alignment)) {
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    if (freeBlocks != nullptr) {
        FreeBlock* block = freeBlocks;
        freeBlocks = block->next;
        return block;
    }
    if (uncutBlocks == 0) {
        // Reserved first, so that a failed allocation leaves no chunk unlisted.
        chunks.reserve(chunks.size() + 1);
        chunks.push_back(std::make_unique<std::byte[]>(blockSize * kBlocksPerChunk));
        uncut = chunks.back().get();
        uncutBlocks = kBlocksPerChunk;
    }
    void* block = uncut;
    uncut += blockSize;
    --uncutBlocks;
    return block;
}

void NodeMemory::do_deallocate(void* block, std::size_t bytes, std::size_t alignment) {
    if (!isBlock(bytes, alignment)) {
        std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
        return;
    }
    // The link lives in the returned block itself, so giving memory back allocates nothing.
    freeBlocks = new (block) FreeBlock{freeBlocks};
}

}  // namespace navu::plugin2::detail

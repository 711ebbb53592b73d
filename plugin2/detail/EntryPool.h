#pragma once

// Internal to navuplugin2.

#include <cstddef>
#include <memory_resource>

namespace navu::plugin2::detail {

// A pool of small blocks that gives all its memory back to the heap once
// every block it handed out has come back, so that a pool whose entries are
// all forgotten holds nothing. Not thread-safe: used under the library lock.
class EntryPool : public std::pmr::memory_resource {
public:
    EntryPool() : pool(poolOptions()) {}
    EntryPool(const EntryPool&) = delete;
    EntryPool& operator=(const EntryPool&) = delete;

private:
    // Chunks of at most 512 blocks: larger ones would leave the pool holding
    // much more than its entries use, smaller ones make it search many
    // chunks for each block given back. Blocks above 128 bytes (bucket
    // arrays, long keys) come from the heap, which merges them at once.
    static std::pmr::pool_options poolOptions() {
        std::pmr::pool_options options;
        options.max_blocks_per_chunk = 512;
        options.largest_required_pool_block = 128;
        return options;
    }

    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        void* block = pool.allocate(bytes, alignment);
        ++blocksInUse;
        return block;
    }

    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
        pool.deallocate(block, bytes, alignment);
        if (--blocksInUse == 0) {
            pool.release();
        }
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::pmr::unsynchronized_pool_resource pool;
    std::size_t blocksInUse = 0;
};

}  // namespace navu::plugin2::detail

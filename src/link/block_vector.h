#pragma once
// A sequence of plain values that grows in fixed blocks: what has been stored is never moved or copied as it
// grows, and at most one block is left partly unused. For indexes of many millions of entries, which a
// std::vector would copy whole each time it outgrows its room (and once more to give back what it
// over-asked).

#include <cstddef>
#include <memory>
#include <vector>

namespace zenir {

template <class T, int kBlockBits = 16> class BlockVector {
public:
    static constexpr std::size_t kBlock = std::size_t{1} << kBlockBits;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void push_back(T value) {
        const std::size_t at = size_ & (kBlock - 1);
        if (at == 0) add_block();
        blocks_.back()[at] = value;
        ++size_;
    }
    const T& operator[](std::size_t i) const { return blocks_[i >> kBlockBits][i & (kBlock - 1)]; }

    // Gives back all the memory.
    void clear() {
        std::vector<std::unique_ptr<T[]>>().swap(blocks_);
        size_ = 0;
    }

private:
    // Left uninitialised: a block's pages are touched only as its entries are written.
    void add_block() { blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock)); }

    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

} // namespace zenir

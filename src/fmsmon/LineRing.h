#pragma once
// A first-in first-out buffer of at most a given number of items in one block of slots: adding to a
// full ring drops its oldest item, so a log that only grows at the end never moves its lines.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace tv {

template <typename T>
class LineRing {
public:
    explicit LineRing(std::size_t limit) : limit_(limit == 0 ? 1 : limit) {}

    std::size_t Size() const { return size_; }
    std::size_t Limit() const { return limit_; }
    bool Empty() const { return size_ == 0; }

    // Item i counted from the oldest.
    T& operator[](std::size_t i) { return slots_[Slot(i)]; }
    const T& operator[](std::size_t i) const { return slots_[Slot(i)]; }
    T& Back() { return (*this)[size_ - 1]; }
    const T& Back() const { return (*this)[size_ - 1]; }

    // Returns true when the oldest item was dropped to make room.
    bool PushBack(T item)
    {
        if (size_ == limit_) {
            slots_[head_] = std::move(item);
            head_ = (head_ + 1) % limit_;
            return true;
        }
        // The slots grow as lines come, up to the limit: an idle memo costs nothing.
        if (size_ == slots_.size()) {
            std::vector<T> grown;
            grown.reserve(std::min(limit_, std::max<std::size_t>(64, slots_.size() * 2)));
            for (std::size_t i = 0; i < size_; ++i)
                grown.push_back(std::move((*this)[i]));
            grown.resize(grown.capacity());
            slots_ = std::move(grown);
            head_ = 0;
        }
        slots_[Slot(size_)] = std::move(item);
        ++size_;
        return false;
    }
    void PopFront()
    {
        slots_[head_] = T();
        head_ = (head_ + 1) % slots_.size();
        --size_;
    }
    void Clear()
    {
        slots_.clear();
        slots_.shrink_to_fit();
        head_ = 0;
        size_ = 0;
    }

private:
    std::size_t Slot(std::size_t i) const { return (head_ + i) % slots_.size(); }

    std::size_t limit_;
    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

}  // namespace tv

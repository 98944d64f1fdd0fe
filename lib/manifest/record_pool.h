/*
 * Stable storage for a manifest reader's records. Records live in chunks that grow from
 * 64 to 2048 slots, so a backup of a few hundred thousand files costs no allocation per
 * record and no allocator header per record, and a record's address never changes.
 */
#ifndef QUARN_RECORD_POOL_H
#define QUARN_RECORD_POOL_H

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

template <class Record>
class RecordPool {
  public:
    // Moves record into a new slot and returns it; the pool keeps ownership.
    Record* Add(Record&& record) {
        if (used_ == capacity_) Grow();
        Record* slot = &chunks_.back()[used_++];
        *slot = std::move(record);
        ++count_;
        return slot;
    }

    size_t size() const { return count_; }

    // Calls fn with every record, in the order they were added.
    template <class Fn>
    void ForEach(Fn fn) {
        size_t left = count_;
        size_t chunkSize = kFirstChunk;
        for (std::unique_ptr<Record[]>& chunk : chunks_) {
            size_t n = left < chunkSize ? left : chunkSize;
            for (size_t i = 0; i < n; ++i) fn(&chunk[i]);
            left -= n;
            if (chunkSize < kLastChunk) chunkSize *= 2;
        }
    }

  private:
    static constexpr size_t kFirstChunk = 64;
    static constexpr size_t kLastChunk = 2048;

    void Grow() {
        capacity_ =
            chunks_.empty() ? kFirstChunk : (capacity_ < kLastChunk ? capacity_ * 2 : kLastChunk);
        chunks_.emplace_back(new Record[capacity_]);
        used_ = 0;
    }

    std::vector<std::unique_ptr<Record[]>> chunks_;
    size_t capacity_ = 0;  // slots of the last chunk
    size_t used_ = 0;      // slots of the last chunk in use
    size_t count_ = 0;
};

#endif

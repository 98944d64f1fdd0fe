/*
 * Stable storage for a manifest reader's records: chunks of 16384 slots, so a backup of a
 * few hundred thousand files costs no allocation and no allocator header per record, a
 * record's address never changes, and records are reachable by their position in reading
 * order. An unused tail of at most one chunk is the price.
 */
#ifndef QUARN_RECORD_POOL_H
#define QUARN_RECORD_POOL_H

#include <cstddef>
#include <memory>
#include <vector>

template <class Record>
class RecordPool {
  public:
    // A new default-constructed record for the caller to fill; the pool keeps ownership.
    Record* Add() {
        if (count_ % kChunk == 0) chunks_.emplace_back(new Record[kChunk]);
        return &chunks_.back()[count_++ % kChunk];
    }

    size_t size() const { return count_; }

    // The record added in position i (0-based); i must be below size().
    Record* At(size_t i) const { return &chunks_[i / kChunk][i % kChunk]; }

  private:
    static constexpr size_t kChunk = 16384;

    std::vector<std::unique_ptr<Record[]>> chunks_;
    size_t count_ = 0;
};

#endif

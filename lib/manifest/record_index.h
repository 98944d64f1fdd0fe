/*
 * A manifest reader's records by identifier, for the lookups that start from one (a
 * protected backup's files, the examiner's file by identifier): built on the first
 * lookup, once, over a pool read whole by then, and safe on several threads. Where an
 * identifier repeats, the first record read answers.
 */
#ifndef QUARN_RECORD_INDEX_H
#define QUARN_RECORD_INDEX_H

#include <mutex>
#include <string_view>
#include <unordered_map>

#include "manifest/record_pool.h"

template <class Record>
class RecordIndex {
  public:
    // The record of records with this fileID, or null.
    const Record* Find(const RecordPool<Record>& records, std::string_view fileID) const {
        std::call_once(built_, [&] {
            byFileID_.reserve(records.size());
            for (size_t i = 0; i < records.size(); ++i) {
                byFileID_.emplace(records.At(i)->fileID, records.At(i));
            }
        });
        auto found = byFileID_.find(fileID);
        return found == byFileID_.end() ? nullptr : found->second;
    }

  private:
    mutable std::once_flag built_;
    mutable std::unordered_map<std::string_view, const Record*> byFileID_;
};

#endif

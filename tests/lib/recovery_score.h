/*
 * Scores recovered records against a DeletedRowsFixture's truth: a record is right when a
 * deleted row or earlier row version of its table (or of any table, when the record's
 * table is "") has the same values, and the same rowid when the record knows it. Recall
 * counts the old rows whose bytes lie in the files, per state; a record equal to a live
 * row counts as a live row reported. Records of SQLite's own tables are not scored.
 */
#ifndef QUARN_TESTS_RECOVERY_SCORE_H
#define QUARN_TESTS_RECOVERY_SCORE_H

#include <string>
#include <vector>

#include "fixture/deleted_rows_fixture.h"
#include "recovery/recovered_record.h"

namespace fixture {

class RecoveryScore {
  public:
    RecoveryScore(const DeletedRowsFixture& truth, const std::vector<RecoveredRecord>& records);

    size_t whole() const { return whole_; }
    size_t damaged() const { return damaged_; }
    size_t undetermined() const { return undetermined_; }
    size_t gone() const { return gone_; }
    size_t reported() const { return reported_; }
    size_t liveReported() const { return liveReported_; }
    double wholeRecall() const { return whole_ == 0 ? 1.0 : double(wholeFound_) / whole_; }
    double damagedRecall() const { return damaged_ == 0 ? 1.0 : double(damagedFound_) / damaged_; }
    double precision() const { return reported_ == 0 ? 1.0 : double(right_) / reported_; }

    // "name | whole found/n | damaged found/n | undetermined | gone | reported | precision |
    // live" for the README.
    std::string Line(const std::string& name) const;

    // The first few records that match no old row, for a failure's message.
    std::string Wrong() const { return wrong_; }

    // The first few old rows that lie in the files and were not found.
    std::string Missed() const { return missed_; }

  private:
    size_t whole_ = 0, wholeFound_ = 0, damaged_ = 0, damagedFound_ = 0, undetermined_ = 0;
    size_t gone_ = 0;
    size_t reported_ = 0, right_ = 0, liveReported_ = 0;
    std::string wrong_;
    std::string missed_;
};

}  // namespace fixture

#endif

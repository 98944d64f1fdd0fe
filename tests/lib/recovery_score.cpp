#include "recovery_score.h"

#include <cstdio>
#include <map>

namespace fixture {

namespace {

bool Same(const SqlValue& truth, const RecordValue& found) {
    switch (truth.kind) {
        case SqlValue::Kind::Null:
            return found.kind == RecordValue::Kind::Null;
        case SqlValue::Kind::Integer:
            return found.kind == RecordValue::Kind::Integer && found.integer == truth.integer;
        case SqlValue::Kind::Real:
            return found.kind == RecordValue::Kind::Real && found.real == truth.real;
        case SqlValue::Kind::Text:
            return found.kind == RecordValue::Kind::Text && found.bytes == truth.bytes;
        case SqlValue::Kind::Blob:
            return found.kind == RecordValue::Kind::Blob && found.bytes == truth.bytes;
    }
    return false;
}

bool Matches(const TruthRow& row, const RecoveredRecord& record) {
    if (!record.table.empty() && record.table != row.table) return false;
    if (record.values.size() != row.values.size()) return false;
    if (record.hasRowid && record.rowid != row.rowid) return false;
    for (size_t i = 0; i < row.values.size(); ++i) {
        if (int(i) == row.rowidColumn) continue;
        if (!Same(row.values[i], record.values[i])) return false;
    }
    return true;
}

std::string Describe(const RecoveredRecord& record) {
    std::string text = record.table + " " + record.source + " p" + std::to_string(record.page) +
                       (record.hasRowid ? " rowid " + std::to_string(record.rowid) : " no rowid") +
                       ":";
    for (const RecordValue& value : record.values) {
        switch (value.kind) {
            case RecordValue::Kind::Null:
                text += " NULL";
                break;
            case RecordValue::Kind::Integer:
                text += " " + std::to_string(value.integer);
                break;
            case RecordValue::Kind::Real:
                text += " " + std::to_string(value.real);
                break;
            case RecordValue::Kind::Text:
                text += " '" + value.bytes.substr(0, 40) + "'";
                break;
            case RecordValue::Kind::Blob:
                text += " blob" + std::to_string(value.bytes.size());
                break;
        }
    }
    return text + "\n";
}

}  // namespace

RecoveryScore::RecoveryScore(const DeletedRowsFixture& truth,
                             const std::vector<RecoveredRecord>& records) {
    const std::vector<TruthRow>& old = truth.oldRows();
    std::vector<bool> found(old.size(), false);
    for (const RecoveredRecord& record : records) {
        if (record.table.compare(0, 7, "sqlite_") == 0) continue;
        ++reported_;
        bool right = false;
        for (size_t i = 0; i < old.size(); ++i) {
            if (Matches(old[i], record)) {
                found[i] = true;
                right = true;
            }
        }
        for (const TruthRow& live : truth.liveRows()) {
            if (Matches(live, record)) {
                ++liveReported_;
                right = false;
                break;
            }
        }
        if (right) {
            ++right_;
        } else if (wrong_.size() < 2000) {
            wrong_ += Describe(record);
        }
    }
    for (size_t i = 0; i < old.size(); ++i) {
        if (!found[i] &&
            (old[i].state == TruthRow::State::Whole || old[i].state == TruthRow::State::Damaged) &&
            missed_.size() < 2000) {
            missed_ += old[i].table + " rowid " + std::to_string(old[i].rowid) +
                       (old[i].state == TruthRow::State::Whole ? " whole\n" : " damaged\n");
        }
        switch (old[i].state) {
            case TruthRow::State::Whole:
                ++whole_;
                wholeFound_ += found[i];
                break;
            case TruthRow::State::Damaged:
                ++damaged_;
                damagedFound_ += found[i];
                break;
            case TruthRow::State::Undetermined:
                ++undetermined_;
                break;
            case TruthRow::State::Gone:
                ++gone_;
                break;
        }
    }
}

std::string RecoveryScore::Line(const std::string& name) const {
    char line[256];
    std::snprintf(line, sizeof line,
                  "| %s | %zu/%zu (%.3f) | %zu/%zu (%.3f) | %zu | %zu | %zu | %.3f | %zu |",
                  name.c_str(), wholeFound_, whole_, wholeRecall(), damagedFound_, damaged_,
                  damagedRecall(), undetermined_, gone_, reported_, precision(), liveReported_);
    return line;
}

}  // namespace fixture

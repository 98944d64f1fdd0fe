#include "kinds/repeated_row_filter.h"

#include <sqlite3.h>

#include <utility>

namespace {

bool IsNumber(int type) {
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Wide enough to hold every 64-bit integer exactly, as SQLite compares them with reals.
long double NumberOf(int type, int64_t integer, double real) {
    return type == SQLITE_INTEGER ? static_cast<long double>(integer)
                                  : static_cast<long double>(real);
}

}  // namespace

RepeatedRowFilter::RepeatedRowFilter(int columns, std::vector<int> keys)
    : columns_(columns), keys_(std::move(keys)) {}

bool RepeatedRowFilter::Repeated(sqlite3_stmt* statement) {
    if (used_ == run_.size()) run_.emplace_back(static_cast<size_t>(columns_));
    Row& row = run_[used_];
    for (int column = 0; column < columns_; ++column) Read(statement, column, &row[column]);
    if (used_ > 0 && !SameKeys(run_[0], row)) {
        std::swap(run_[0], row);
        used_ = 1;
        return false;
    }
    for (size_t i = 0; i < used_; ++i) {
        if (SameRow(run_[i], row)) return true;
    }
    ++used_;
    return false;
}

void RepeatedRowFilter::Read(sqlite3_stmt* statement, int column, Value* value) {
    value->type = sqlite3_column_type(statement, column);
    value->bytes.clear();
    if (value->type == SQLITE_INTEGER) {
        value->integer = sqlite3_column_int64(statement, column);
    } else if (value->type == SQLITE_FLOAT) {
        value->real = sqlite3_column_double(statement, column);
    } else if (value->type != SQLITE_NULL) {
        const void* data = value->type == SQLITE_TEXT ? sqlite3_column_text(statement, column)
                                                      : sqlite3_column_blob(statement, column);
        int size = sqlite3_column_bytes(statement, column);
        if (data != nullptr && size > 0) {
            value->bytes.assign(static_cast<const char*>(data), static_cast<size_t>(size));
        }
    }
}

bool RepeatedRowFilter::Same(const Value& a, const Value& b) {
    if (IsNumber(a.type) && IsNumber(b.type)) {
        if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) return a.integer == b.integer;
        return NumberOf(a.type, a.integer, a.real) == NumberOf(b.type, b.integer, b.real);
    }
    return a.type == b.type && a.bytes == b.bytes;
}

bool RepeatedRowFilter::SameRow(const Row& a, const Row& b) {
    for (size_t column = 0; column < a.size(); ++column) {
        if (!Same(a[column], b[column])) return false;
    }
    return true;
}

bool RepeatedRowFilter::SameKeys(const Row& a, const Row& b) const {
    for (int key : keys_) {
        if (!Same(a[key], b[key])) return false;
    }
    return true;
}

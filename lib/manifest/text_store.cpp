#include "manifest/text_store.h"

#include <cstring>

std::string_view TextStore::Keep(std::string_view text) {
    if (text.empty()) return std::string_view();
    if (text.size() > left_) {
        // A text longer than a block gets a block of its own; the current block stays in use.
        if (text.size() > kBlockSize / 4) {
            blocks_.emplace_back(new char[text.size()]);
            std::memcpy(blocks_.back().get(), text.data(), text.size());
            return std::string_view(blocks_.back().get(), text.size());
        }
        blocks_.emplace_back(new char[kBlockSize]);
        free_ = blocks_.back().get();
        left_ = kBlockSize;
    }
    std::memcpy(free_, text.data(), text.size());
    std::string_view kept(free_, text.size());
    free_ += text.size();
    left_ -= text.size();
    return kept;
}

std::string_view TextStore::Intern(std::string_view text) {
    auto found = interned_.find(text);
    if (found != interned_.end()) return *found;
    std::string_view kept = Keep(text);
    interned_.insert(kept);
    return kept;
}

/*
 * Storage for the texts of manifest records (identifiers, paths, domains, link targets,
 * hashes): bytes packed into 1 MiB blocks, so a large manifest is freed with a few dozen
 * frees, and domains kept once however many records name them. Views it hands out stay
 * valid for as long as the store lives.
 */
#ifndef QUARN_TEXT_STORE_H
#define QUARN_TEXT_STORE_H

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

class TextStore {
  public:
    TextStore() = default;
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    // A copy of text owned by the store; an empty text costs nothing.
    std::string_view Keep(std::string_view text);

    // The store's one copy of text: equal texts give the same view.
    std::string_view Intern(std::string_view text);

  private:
    static constexpr size_t kBlockSize = 1024 * 1024;

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;  // next unused byte of the current block
    size_t left_ = 0;       // unused bytes of the current block
    std::unordered_set<std::string_view> interned_;
};

#endif

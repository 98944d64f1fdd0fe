#include "scratch_folder.h"

#include <stdlib.h>

#include <cstdio>

ScratchFolder::ScratchFolder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) abort();
    path_ = pattern + "/";
}

void ScratchFolder::Write(const std::string& name, const void* data, size_t size) const {
    FILE* file = fopen((path_ + name).c_str(), "wb");
    if (file == nullptr) abort();
    const bool written = size == 0 || fwrite(data, 1, size, file) == size;
    if (fclose(file) != 0 || !written) abort();
}

// The program's kind table against the library's: the same content types, each once, and
// the program loads them in the order the library prepares them, so that the lists it
// asks for next are the ones being prepared. The library's table is read from a helper
// that links the library's internals, printing its kinds in preparation order.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bridge/kind_table.h"

namespace {

std::vector<int> LibraryOrder() {
    const std::string command = "'" + std::string(KELVANE_STAGE_DIR) + "/quarn-kind-order'";
    std::vector<int> order;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return order;
    int type = 0;
    while (std::fscanf(pipe, "%d", &type) == 1) order.push_back(type);
    EXPECT_EQ(pclose(pipe), 0);
    return order;
}

TEST(KindTables, TheProgramAndTheLibraryKnowTheSameKindsInTheSameOrder) {
    const std::vector<int> library = LibraryOrder();
    ASSERT_EQ(library.size(), static_cast<size_t>(KindTable::kCount));
    std::set<int> program;
    for (const KindDescriptor& kind : KindTable::All()) program.insert(kind.type);
    EXPECT_EQ(std::set<int>(library.begin(), library.end()), program);
    EXPECT_EQ(library, std::vector<int>(std::begin(KindTable::LoadOrder()),
                                        std::end(KindTable::LoadOrder())));
}

}  // namespace

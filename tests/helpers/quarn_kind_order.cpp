// Prints the library's content kinds in preparation order, one content-type number a
// line, so that the program's tests can hold the program's kind table to the library's:
// they cannot link the library's internals beside the program's classes of the same names.
#include <cstdio>

#include "service/content_kinds.h"

int main() {
    for (iDeviceContentType type : ContentKinds::Order())
        std::printf("%d\n", static_cast<int>(type));
    return 0;
}

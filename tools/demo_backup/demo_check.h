/*
 * Reads demo backups back through the real library, the way the program does: list the
 * backups of a home, analyse each and fetch its eleven content lists. Used after writing
 * the demo, so a demo that the library cannot read never goes unnoticed.
 */
#ifndef DEMO_CHECK_H
#define DEMO_CHECK_H

#include <string>

class DemoCheck {
  public:
    // Prints one line per backup with the count of every kind. True when home holds at
    // least three backups and every kind of every backup has at least one item.
    static bool Run(const std::string& home);
};

#endif

/*
 * Whether a device database that a backup holds can be read: a SQLite file must open and
 * pass SQLite's quick check (every page of every table and index reachable and well
 * formed, without the cost of comparing indexes to their tables), a property list must
 * parse. It tells a kind that was read and found empty from one whose store is damaged.
 */
#ifndef QUARN_DATABASE_CHECK_H
#define QUARN_DATABASE_CHECK_H

#include <string>

class DatabaseCheck {
  public:
    DatabaseCheck() = delete;

    // True when the readable file at path is a sound SQLite database (or, with plist, a
    // property list); false for a damaged, cut or foreign file, or none.
    static bool IsSound(const std::string& path, bool plist);

  private:
    static bool IsSoundSqlite(const std::string& path);
    static bool IsSoundPlist(const std::string& path);
};

#endif

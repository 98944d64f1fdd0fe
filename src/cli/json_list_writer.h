/*
 * A content list as one JSON array written element by element: each dictionary of the list
 * becomes one JSON object with the content list's own keys in the list's order (strings as strings,
 * integers and reals as numbers, booleans, dates as seconds since 2001, data as base64, arrays and
 * dictionaries nested), serialised and dropped before the next, so the output costs one
 * element of memory beyond the list itself.
 */
#ifndef KELVANE_JSON_LIST_WRITER_H
#define KELVANE_JSON_LIST_WRITER_H

#include <plist/plist.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>

class JsonListWriter {
  public:
    // out: not owned. droppedKeys: top-level keys left out of every element.
    JsonListWriter(std::ostream& out, std::set<std::string> droppedKeys = {});

    void Begin();
    void Element(plist_t node);
    void Element(const nlohmann::ordered_json& value);
    void End();

    // One node as JSON; invalid UTF-8 in a string is replaced rather than refused.
    static nlohmann::ordered_json FromPlist(plist_t node);

  private:
    std::ostream& out_;
    std::set<std::string> droppedKeys_;
    bool first_ = true;
};

#endif

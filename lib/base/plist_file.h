/*
 * Property-list files and nodes: reading a whole XML or binary list from disk, and the
 * string helpers the extractors use while building content lists.
 */
#ifndef QUARN_PLIST_FILE_H
#define QUARN_PLIST_FILE_H

#include <plist/plist.h>

#include <string>

// True when the file's first 8 bytes are "bplist00"; false when not or unreadable.
bool IsBinPlist(const char* path);

// Parses the whole file (binary or XML). Returns a new tree that the caller frees with
// plist_free, or null for a missing, empty or unparsable file.
plist_t ReadPlist(const char* path);

// The text of a string node up to its first NUL, taken through the node's own length: a
// UTF-16 string of a binary list may hold U+0000, and the plist library's copying getters
// abort on such a string. False, text untouched, when node is not a string. Every string
// read out of a list from a backup goes through here.
bool PlistStringText(plist_t node, std::string* text);

// The bytes of a data node. False, out untouched, when node is null or not a data node.
bool PlistDataBytes(plist_t node, std::string* out);

// Steps a dictionary iterator to its next entry without copying the key, which the plist
// library's key getters would abort on when it holds U+0000. Sets key (the key node) and
// value and returns true, or returns false at the end.
bool NextDictEntry(plist_t dict, plist_dict_iter iter, plist_t* key, plist_t* value);

// True when the text of a key node, up to its first NUL, is name.
bool PlistKeyIs(plist_t key, const char* name);

// Adds (or replaces) a string node under key in dict; a null value stores "".
void InsertPlistDictString(plist_t dict, const char* key, const char* value);

// Frees a text returned by the plist library (plist_get_string_val and friends).
void plist_std_free(void* text);

#endif

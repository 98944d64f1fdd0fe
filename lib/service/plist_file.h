/*
 * Property-list files and nodes: reading a whole XML or binary list from disk, and the
 * string helpers the extractors use while building content lists.
 */
#ifndef QUARN_PLIST_FILE_H
#define QUARN_PLIST_FILE_H

#include <plist/plist.h>

// True when the file's first 8 bytes are "bplist00"; false when not or unreadable.
bool IsBinPlist(const char* path);

// Parses the whole file (binary or XML). Returns a new tree that the caller frees with
// plist_free, or null for a missing, empty or unparsable file.
plist_t ReadPlist(const char* path);

// Adds (or replaces) a string node under key in dict; a null value stores "".
void InsertPlistDictString(plist_t dict, const char* key, const char* value);

// Frees a text returned by the plist library (plist_get_string_val and friends).
void plist_std_free(void* text);

#endif

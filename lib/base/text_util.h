/*
 * Text helpers for paths and phone numbers.
 */
#ifndef QUARN_TEXT_UTIL_H
#define QUARN_TEXT_UTIL_H

#include <string>
#include <vector>

// "/", a constant that is never freed.
const char* GetPathSeperatorLine();

// Pointer into path at its last ".", or null when there is none (path itself is not copied).
const char* GetFilePostfix(const char* path);

// True when every byte is an ASCII digit or the separator; an empty text is true.
bool IsPhoneFormat(const char* text, char separator);

// 0 for the characters of a dialled number ("0"-"9", "#", "*", "+", ",", ";"), else 1.
int isNotPhoneNumberChar(int c);

// Splits text at any of the delimiter bytes (runs count as one) and joins the tokens with
// joiner (nothing when null). Returns a new malloc'd text, or null when text is null or
// no token remains.
char* DeleteDelims(const char* text, const char* delims, const char* joiner);

// Appends to out the pieces between separators, like reading lines: empty pieces between
// two separators count, a separator at the very end adds no empty piece.
void SplitWithFlag(const char* text, char separator, std::vector<std::string>& out);

#endif

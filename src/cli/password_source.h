/*
 * Where a protected backup's password comes from: a file (--password-file), standard input
 * (--password-stdin) or, when neither is named and standard input is a terminal, a prompt on
 * the terminal with echo turned off. Only the first line counts; its line end is not part of
 * the password, and a source without a line end in its first MiB is refused. The text is never
 * echoed, logged or kept longer than the caller keeps it.
 */
#ifndef KELVANE_PASSWORD_SOURCE_H
#define KELVANE_PASSWORD_SOURCE_H

#include <string>

class PasswordSource {
  public:
    // file: empty when not given. fromStdin: --password-stdin.
    PasswordSource(std::string file, bool fromStdin);

    // Fills *password; false with *error set when no password can be had (an unreadable
    // file, no terminal to ask on, input closed before a line, a first line over 1 MiB).
    bool Read(std::string* password, std::string* error) const;

    // The first line of text, without its line end ("\n" or "\r\n").
    static std::string FirstLine(const std::string& text);
    // Overwrites the text's bytes before it is released.
    static void Wipe(std::string* text);

  private:
    static bool AskOnTerminal(std::string* password, std::string* error);

    std::string file_;
    bool fromStdin_;
};

#endif

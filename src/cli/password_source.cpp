#include "cli/password_source.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace {

// A password is a line of text; a source that gives more than this before its first line
// end (a device such as /dev/zero, a file of something else) is refused, not read on.
const size_t kMaxLine = 1 << 20;

// Reads fd to its end or its first line feed, whichever comes first; false when neither
// comes within kMaxLine bytes (what was read is wiped).
bool ReadLineFrom(int fd, std::string* text) {
    char c = 0;
    while (read(fd, &c, 1) == 1) {
        if (text->size() == kMaxLine) {
            PasswordSource::Wipe(text);
            return false;
        }
        *text += c;
        if (c == '\n') break;
    }
    return true;
}

std::string TooLong(const std::string& source) {
    return source + " holds no line end within its first " + std::to_string(kMaxLine >> 20) +
           " MiB: it does not hold a password";
}

}  // namespace

PasswordSource::PasswordSource(std::string file, bool fromStdin)
    : file_(std::move(file)), fromStdin_(fromStdin) {}

std::string PasswordSource::FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void PasswordSource::Wipe(std::string* text) {
    if (!text->empty()) explicit_bzero(&(*text)[0], text->size());
    text->clear();
}

bool PasswordSource::Read(std::string* password, std::string* error) const {
    std::string raw;
    if (!file_.empty()) {
        const int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            *error = "cannot read the password file " + file_ + ": " + std::strerror(errno);
            return false;
        }
        const bool read = ReadLineFrom(fd, &raw);
        close(fd);
        if (!read) {
            *error = TooLong("the password file " + file_);
            return false;
        }
    } else if (fromStdin_) {
        if (!ReadLineFrom(STDIN_FILENO, &raw)) {
            *error = TooLong("standard input");
            return false;
        }
        if (raw.empty()) {
            *error = "no password on standard input";
            return false;
        }
    } else {
        return AskOnTerminal(password, error);
    }
    *password = FirstLine(raw);
    Wipe(&raw);
    return true;
}

bool PasswordSource::AskOnTerminal(std::string* password, std::string* error) {
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0 || isatty(STDIN_FILENO) != 1) {
        if (tty >= 0) close(tty);
        *error =
            "this backup is protected by a password: give it with --password-file FILE or "
            "--password-stdin, or run the command on a terminal to be asked for it";
        return false;
    }
    struct termios saved;
    const bool canHide = tcgetattr(tty, &saved) == 0;
    if (canHide) {
        struct termios hidden = saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        hidden.c_lflag |= ECHONL;
        tcsetattr(tty, TCSAFLUSH, &hidden);
    }
    const char prompt[] = "Backup password: ";
    if (write(tty, prompt, sizeof prompt - 1) < 0) {
        // Asking is best effort; the answer is what counts.
    }
    std::string raw;
    const bool read = ReadLineFrom(tty, &raw);
    if (canHide) tcsetattr(tty, TCSAFLUSH, &saved);
    close(tty);
    if (!read) {
        *error = TooLong("the terminal");
        return false;
    }
    *password = FirstLine(raw);
    Wipe(&raw);
    return true;
}

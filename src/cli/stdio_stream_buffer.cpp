#include "cli/stdio_stream_buffer.h"

StdioStreamBuffer::StdioStreamBuffer(FILE* file) : file_(file), buffer_(64 * 1024) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StdioStreamBuffer::~StdioStreamBuffer() {
    Drain();
}

bool StdioStreamBuffer::Drain() {
    const size_t pending = static_cast<size_t>(pptr() - pbase());
    if (pending > 0 && (file_ == nullptr || std::fwrite(pbase(), 1, pending, file_) != pending))
        ok_ = false;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return ok_;
}

StdioStreamBuffer::int_type StdioStreamBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int StdioStreamBuffer::sync() {
    return Drain() ? 0 : -1;
}

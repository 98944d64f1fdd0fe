/*
 * What a newer device's message_summary_info says about a message's history: a binary
 * property list whose "ec" dictionary maps each part of the message ("0", "1", ...) to
 * the versions of its text, oldest first and the current one last, each a dictionary with
 * "d" (when, as message dates are stored) and "t" (an attributedBody archive); and whose
 * "rp" array lists the parts that were taken back. Damaged or foreign bytes give nothing.
 */
#ifndef QUARN_MESSAGE_SUMMARY_DECODER_H
#define QUARN_MESSAGE_SUMMARY_DECODER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class MessageSummaryDecoder {
  public:
    struct Version {
        std::string text;  // attachment placeholders removed
        int64_t date = 0;  // as stored: seconds or nanoseconds since 2001
    };

    // Reads summary; false (nothing set) when it is no property list of that shape.
    bool Decode(std::string_view summary);

    // Every part's versions but its current one, part after part.
    const std::vector<Version>& Earlier() const { return earlier_; }
    bool Retracted() const { return retracted_; }

  private:
    std::vector<Version> earlier_;
    bool retracted_ = false;
};

#endif

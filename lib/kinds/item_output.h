/*
 * Where the items of a list go as an extractor makes them: appended to the array a list
 * is returned in, or handed one at a time to a stream's sink and freed right after, so
 * that one reading serves both ways and both give the same items in the same order.
 */
#ifndef QUARN_ITEM_OUTPUT_H
#define QUARN_ITEM_OUTPUT_H

#include <plist/plist.h>

#include <cstddef>
#include <functional>

class ItemOutput {
  public:
    // Takes one item, borrowed for the call; false stops the stream.
    using Sink = std::function<bool(plist_t item)>;

    // Appends to array (borrowed).
    explicit ItemOutput(plist_t array) : array_(array) {}
    // Hands each item to sink (borrowed).
    explicit ItemOutput(const Sink& sink) : sink_(&sink) {}

    // Takes item over. False once the sink has stopped the stream: every later item is
    // freed unseen, so a reading may run on to its end or leave off early.
    bool Put(plist_t item);

    bool Stopped() const { return stopped_; }
    // The items taken, those after a stop included.
    size_t Count() const { return count_; }

  private:
    plist_t array_ = nullptr;
    const Sink* sink_ = nullptr;
    bool stopped_ = false;
    size_t count_ = 0;
};

#endif

/*
 * The body of a picture grid's thumbnail load (the run function DomainQuarn::LoadImageShow
 * of its TaskThread): hands the pictures to a ThumbnailPool, takes the results in list
 * order, sets each picture's thumbnail bitmap and queues them to the content browser in
 * batches of 20 (kThumbnailBatchEventId, string "first:last"), then the end event
 * (kThumbnailsDoneEventId, whose payload is the grid). A stop request ends it after the last whole
 * batch; the end event is still sent, once every worker is gone, so that a later load of the same
 * grid never overlaps this one.
 */
#ifndef KELVANE_THUMBNAIL_LOAD_H
#define KELVANE_THUMBNAIL_LOAD_H

#include <wx/image.h>

#include <cstddef>

class ThumbnailTask;
class wxBitmap;

class ThumbnailLoad {
  public:
    static constexpr size_t kBatch = 20;

    // Runs the whole load of task (not owned) on the calling thread.
    static void Run(const ThumbnailTask& task);
};

#endif

/*
 * The message list with its deleted messages, as the content browser shows it when the
 * user asks for deleted items: each live conversation that has deleted messages becomes a
 * copy holding its live and its deleted messages together in the order of their dates (a
 * reply still points at the message it answers), and each deleted conversation with no
 * live one of its identifier follows the live ones, as a deleted item.
 */
#ifndef KELVANE_CONVERSATIONS_WITH_DELETED_H
#define KELVANE_CONVERSATIONS_WITH_DELETED_H

#include <string>
#include <vector>

#include "bridge/deleted_list.h"
#include "bridge/record_list.h"

class ConversationsWithDeleted {
  public:
    // Made from live and deleted (neither owned; both must outlive the copies' use).
    ConversationsWithDeleted(const RecordList& live, const DeletedList& deleted);

    // The live conversations (copies where merged, never owned by this object: like every
    // record they live until the program ends), then the deleted conversations of their
    // own.
    RecordList records;
    // Where each of those deleted conversations was found: from[i] belongs to
    // records[liveCount + i].
    std::vector<std::string> from;
    size_t liveCount = 0;
};

#endif

/*
 * The list type every content kind travels in, from the content load to the screens and the
 * export: record pointers in the library's order. Each element is of the one record class of
 * its kind (CallHistory, Contact, Sms, Photo, Note, SafariHistory, Calendar, VoiceMemos), so
 * readers static_cast to it. Lists and records live until the program ends.
 */
#ifndef KELVANE_RECORD_LIST_H
#define KELVANE_RECORD_LIST_H

#include <vector>

#include "base/vq_base.h"

typedef std::vector<VqBase*> RecordList;

#endif

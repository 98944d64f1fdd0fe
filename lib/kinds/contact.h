/*
 * Contacts extractor: AddressBook.sqlitedb, and the name lookup of the other kinds.
 */
#ifndef QUARN_CONTACT_H
#define QUARN_CONTACT_H

#include "kind.h"

class Contact : public Kind {
public:
    Contact();
    ~Contact() override;

    plist_t FindContent(void* device, int flag) override;
};

#endif

/*
 * Message conversations extractor: sms.db in both schema generations.
 */
#ifndef QUARN_SMS_H
#define QUARN_SMS_H

#include "kind.h"

class Contact;

class Sms : public Kind {
public:
    Sms();
    ~Sms() override;

    plist_t FindContent(void* device, int flag) override;

    // Shared contacts extractor for name lookups; set by AnalyzeBackup, owned by the record.
    Contact* contact = nullptr;
};

#endif

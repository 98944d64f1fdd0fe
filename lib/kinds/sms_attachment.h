/*
 * Message attachments extractor: attachment rows of sms.db and their files.
 */
#ifndef QUARN_SMS_ATTACHMENT_H
#define QUARN_SMS_ATTACHMENT_H

#include "kind.h"

class SmsAttachment : public Kind {
public:
    SmsAttachment();
    ~SmsAttachment() override;

    plist_t FindContent(void* device, int flag) override;
};

#endif

#include "sms_attachment.h"

SmsAttachment::SmsAttachment() = default;
SmsAttachment::~SmsAttachment() = default;

plist_t SmsAttachment::FindContent(void*, int) { return nullptr; }

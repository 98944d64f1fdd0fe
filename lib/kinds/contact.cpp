#include "contact.h"

Contact::Contact() = default;
Contact::~Contact() = default;

plist_t Contact::FindContent(void*, int) { return nullptr; }

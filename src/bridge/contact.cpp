#include "bridge/contact.h"

Contact::~Contact() = default;

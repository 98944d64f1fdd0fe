#include "kinds/voice_memos.h"

VoiceMemos::~VoiceMemos() = default;

#include "bridge/voice_memos.h"

VoiceMemos::~VoiceMemos() = default;

#include "voice_memos.h"

VoiceMemos::~VoiceMemos() = default;

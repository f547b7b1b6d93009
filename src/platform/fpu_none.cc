#include "platform/fpu.h"

void LoadFloatingPointControlWord(std::uint16_t) {}

// What the encoders share between their files: the operand array, the
// row being encoded and the encoder routine type.
#pragma once

#include <cstdint>

#include "kzasm/encode.h"

namespace kzasm {

using EncoderFn = int (*)(const uint8_t* op);

extern EncoderOperand g_enc_ops[kEncoderOperands];

#define KZ_ENCODER(name) int enc_##name(const uint8_t* op);
#include "kzasm/isa_encoders.def"
#undef KZ_ENCODER

}  // namespace kzasm

// What the in-level screens need of a typewriter on a label: the routine that types out the
// label's text. The mission text's typewriter (UITextTypeWriter) implements it; the screens find
// it on the label's object, so gameplay code does not depend on the menus library.
#pragma once

#include "engine/core/Routine.h"

namespace game {

class TypeWriterEffect {
public:
    virtual ~TypeWriterEffect() = default;
    // The typing routine, for the caller to start.
    virtual engine::Routine PlayText() = 0;
};

}  // namespace game

#pragma once
// The move listener is the board's (board/ITileMoveEvents.h); this header only forwards
// to it for the files that still include it from here.

#include "board/ITileMoveEvents.h"

/*
 * Base returns 1, and top/top.h comes in through a macro-named include.
 */
#include "base/base.h"

#define TOP_HEADER "top/top.h"
#include TOP_HEADER

int Base() { return 1; }

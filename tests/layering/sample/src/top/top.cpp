/*
 * TopAgain passes on the result of the inline function Top.
 */
#include "top/top.h"

int TopAgain() { return Top(); }

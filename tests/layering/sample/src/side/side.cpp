/*
 * Side returns what Base returns, including base.h by bare name.
 */
#include <base.h>

int Side() { return Base(); }

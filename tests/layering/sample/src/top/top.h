/*
 * Top is inline so that several sources can include it.
 */
#pragma once

#include "base/base.h"

inline int Top() { return Base(); }

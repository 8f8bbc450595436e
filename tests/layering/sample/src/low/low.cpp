/*
 * Includes two headers by bare name, though Low just returns 2.
 */
#include <generated.h>
#include <loose.h>

int Low() { return 2; }

// The editor takes no arguments; it runs in the game's folder.

#include "ui/startup.h"

int main(int /*argc*/, char** /*argv*/) { return RunMain(); }

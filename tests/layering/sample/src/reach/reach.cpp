// Returns the constant 3, with no include and no call.
int Reach() { return 3; }

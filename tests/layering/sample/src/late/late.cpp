// Returns the constant 4 and includes no header at all.
int Late() { return 4; }

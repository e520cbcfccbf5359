// The carrier of a kind of target's precompiled headers: built only for
// them, never run.
int main() { return 0; }

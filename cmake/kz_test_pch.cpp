// The carrier of the test programs' precompiled headers: built only for
// them, never run.
int main() { return 0; }

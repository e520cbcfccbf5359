// A fake module without version data.
extern "C" __attribute__((visibility("default"))) int PlainValue() { return 42; }

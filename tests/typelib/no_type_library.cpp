// A shared library that carries no type library tables.
extern "C" __attribute__((visibility("default"))) int ZyvoTestPlainFunction() { return 7; }

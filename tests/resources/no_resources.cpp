// A loadable library without resource tables.
extern "C" __attribute__((visibility("default"))) int ZyvoTestNoResources() { return 0; }

// A loadable library that stands for a localized resource library.
extern "C" __attribute__((visibility("default"))) const char* ZyvoTestResourceLanguage() { return "de"; }

// The class and interface of the test server library (libzyvo_test_server.so),
// shared by the library and the tests that load it.
#pragma once

#include "zyvo/types.h"

// {6F1D2C0A-5B3E-4C71-9A8D-2E4F60B1C7D3}: the one class the test server serves.
inline constexpr CLSID CLSID_TestWidget = {0x6F1D2C0A, 0x5B3E, 0x4C71,
                                           {0x9A, 0x8D, 0x2E, 0x4F, 0x60, 0xB1, 0xC7, 0xD3}};
// {D2C94B60-17AF-4E38-A5C1-6B0E83F29D47}: served like TestWidget, but the
// server first calls CoFreeUnusedLibraries from inside DllGetClassObject, as if
// another thread freed unused servers at that moment.
inline constexpr CLSID CLSID_TestWidgetFreeingFirst = {0xD2C94B60, 0x17AF, 0x4E38,
                                                       {0xA5, 0xC1, 0x6B, 0x0E, 0x83, 0xF2, 0x9D, 0x47}};
// {A83E51F7-0C62-4D9B-8E15-7B3D9C20F4A6}: the custom interface of TestWidget.
inline constexpr IID IID_ITestWidget = {0xA83E51F7, 0x0C62, 0x4D9B,
                                        {0x8E, 0x15, 0x7B, 0x3D, 0x9C, 0x20, 0xF4, 0xA6}};

struct ITestWidget : IUnknown {
  virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;
};
template <>
struct InterfaceIdOf<ITestWidget> {
  static constexpr const IID& value = IID_ITestWidget;
};

// Exported by the test server besides its entry points: how many times its
// DllGetClassObject has been called since the library was loaded.
using TestServerRequestCountFunction = LONG (*)();
inline constexpr const char* kTestServerRequestCountName = "TestServerRequestCount";

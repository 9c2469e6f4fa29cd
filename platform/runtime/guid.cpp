// Identifier creation and the braced text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include <sys/random.h>

#include <cerrno>

#include "zyvo/types.h"

namespace {

// Two braces, four dashes and 32 hex digits make 38.
constexpr int kGuidTextLength = 38;  // without the terminating null
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// Gives 0 to 15 for a hex digit of either case and -1 for other characters, so callers test the
// sign before using it.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The 16 bytes in text order: Data1..Data3 big-endian as written, then Data4.
void ToTextBytes(const GUID& g, std::uint8_t out[16]) {
  // Shifts of 24, 16, 8 and 0 put the high byte first on a machine of either byte order:
  // 0x12345678 becomes 12 34 56 78.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(g.Data1 >> (24 - 8 * i));
  out[4] = static_cast<std::uint8_t>(g.Data2 >> 8), out[5] = static_cast<std::uint8_t>(g.Data2);
  out[6] = static_cast<std::uint8_t>(g.Data3 >> 8), out[7] = static_cast<std::uint8_t>(g.Data3);
  for (int i = 0; i < 8; ++i) out[8 + i] = g.Data4[i];
}

// The inverse of ToTextBytes; the two must keep the same byte order or an identifier would not
// survive a trip through text.
GUID FromTextBytes(const std::uint8_t b[16]) {
  GUID g{};
  g.Data1 = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
  g.Data2 = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
  g.Data3 = static_cast<std::uint16_t>((b[6] << 8) | b[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = b[8 + i];
  return g;
}

// Positions of the dashes inside the braces, counted from the opening brace.
bool IsDashPosition(int i) { return i == 9 || i == 14 || i == 19 || i == 24; }

}  // namespace

ZYVO_API HRESULT CoCreateGuid(GUID* pguid) {
  if (!pguid) return E_INVALIDARG;
  std::uint8_t bytes[16];
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
  // goes on from what it already has.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return E_FAIL;
    }
    got += static_cast<std::size_t>(n);
  }
  // The bytes are in text order, so byte 6 is the high byte of Data3 and its upper half is the
  // first digit of the third group: 0xAB becomes 0x4B.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  *pguid = FromTextBytes(bytes);
  return S_OK;
}

ZYVO_API int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  // cchMax counts the null too, so 39 is the least that will do; a smaller buffer is left
  // untouched.
  if (!lpsz || cchMax < kGuidTextLength + 1) return 0;
  std::uint8_t bytes[16];
  ToTextBytes(rguid, bytes);
  int pos = 0, byte = 0;
  lpsz[pos++] = u'{';
  // Each dash falls between whole bytes, so two digits can be written at a time without testing
  // for a dash in between.
  while (pos < kGuidTextLength - 1) {
    if (IsDashPosition(pos)) {
      lpsz[pos++] = u'-';
      continue;
    }
    lpsz[pos++] = kHexDigits[bytes[byte] >> 4];
    lpsz[pos++] = kHexDigits[bytes[byte] & 0x0F];
    ++byte;
  }
  lpsz[pos++] = u'}';
  lpsz[pos++] = 0;
  return pos;
}

ZYVO_API HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid) {
  if (!pclsid) return E_INVALIDARG;
  if (!lpsz) return CO_E_CLASSSTRING;
  // Finding an early null first means that the fixed positions read below lie inside the text.
  for (int i = 0; i < kGuidTextLength; ++i)
    if (lpsz[i] == 0) return CO_E_CLASSSTRING;
  if (lpsz[0] != u'{' || lpsz[kGuidTextLength - 1] != u'}' || lpsz[kGuidTextLength] != 0) return CO_E_CLASSSTRING;
  std::uint8_t bytes[16];
  int byte = 0;
  // Bytes are gathered locally, and *pclsid is written only after the whole text was accepted.
  for (int pos = 1; pos < kGuidTextLength - 1;) {
    if (IsDashPosition(pos)) {
      if (lpsz[pos++] != u'-') return CO_E_CLASSSTRING;
      continue;
    }
    const int high = HexValue(lpsz[pos]), low = HexValue(lpsz[pos + 1]);
    if (high < 0 || low < 0) return CO_E_CLASSSTRING;
    bytes[byte++] = static_cast<std::uint8_t>((high << 4) | low);
    pos += 2;
  }
  *pclsid = FromTextBytes(bytes);
  return S_OK;
}

ZYVO_API HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid) { return CLSIDFromString(lpsz, lpiid); }

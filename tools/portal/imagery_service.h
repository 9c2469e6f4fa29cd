// The portal's imagery adaptor, at the BingAdaptor service address
// (/imagery below the HTTP listener's root; both listeners answer).
//
//   GET /imagery/services/identity/clientip
//       {"ip":"<the client's address as the emulator sees it>"}
//   GET /imagery/services/imagery/getmetadata?token=T&style=S
//       For a known imagery token and style, the metadata as one flat object
//       of quoted values:
//         {"style":"S","ImageURI":"<template>","zoomMin":"1","zoomMax":"21"}
//       where the template is HttpsUrl() + "/imagery/tiles/" + S +
//       "/{subdomain}/{quadkey}.jpeg?g=1&mkt={culture}": a scheme, colons and
//       braces that a value scan must keep. Otherwise the error reply
//         {"error":"<code>","message":"<why>"}
//       with "InvalidToken" or "UnknownStyle".
//
// The known styles: "Road", "Aerial", "AerialWithLabels" and "CanvasDark".
#pragma once

#include <string>

#include "portal/portal_emulator.h"

namespace zyvo::portal {

// The imagery token mivora-portal accepts when it is given none.
inline constexpr char kDemoImageryToken[] = "demo-imagery-token";

// Adds both adaptor services to portal, accepting imageryToken.
void AddImageryService(PortalEmulator& portal, const std::string& imageryToken = kDemoImageryToken);

}  // namespace zyvo::portal

/*
 * Registers two GET handlers on the emulator: one returns the client's address, the other checks
 * token and style and returns a tile address template. Neither sets a status, so a client tells a
 * refusal by the error object in the body.
 */
#include "portal/imagery_service.h"

#include <httplib.h>

#include <algorithm>
#include <array>

namespace zyvo::portal {
namespace {

constexpr std::array<const char*, 4> kStyles = {"Road", "Aerial", "AerialWithLabels", "CanvasDark"};

// Nothing is escaped, so both texts must be free of quotes and backslashes.
std::string ErrorReply(const std::string& code, const std::string& why) {
  return "{\"error\":\"" + code + "\",\"message\":\"" + why + "\"}";
}

}  // namespace

void AddImageryService(PortalEmulator& portal, const std::string& imageryToken) {
  portal.AddService("GET", "/imagery/services/identity/clientip", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("{\"ip\":\"" + req.remote_addr + "\"}", "application/json");
  });
  // The tiles are named on the HTTPS listener, whose port is known once the
  // emulator has started.
  PortalEmulator* const emulator = &portal;
  // The token is captured by copy because the reference may end with this call. The emulator is
  // captured by pointer, so it must stay at its address while the handler can run.
  portal.AddService("GET", "/imagery/services/imagery/getmetadata",
                    [imageryToken, emulator](const httplib::Request& req, httplib::Response& res) {
                      const std::string style = req.get_param_value("style");
                      // The token is checked first: a request with a wrong token and an unknown
                      // style gets InvalidToken.
                      if (req.get_param_value("token") != imageryToken) {
                        res.set_content(ErrorReply("InvalidToken", "The imagery token is not valid."),
                                        "application/json");
                      } else if (std::find(kStyles.begin(), kStyles.end(), style) == kStyles.end()) {
                        res.set_content(ErrorReply("UnknownStyle", "There is no imagery of that style."),
                                        "application/json");
                      } else {
                        // Here style equals an entry of kStyles, so it needs no escaping. The
                        // names in braces are sent literally.
                        const std::string address =
                            emulator->HttpsUrl() + "/imagery/tiles/" + style + "/{subdomain}/{quadkey}.jpeg?g=1&mkt={culture}";
                        res.set_content("{\"style\":\"" + style + "\",\"ImageURI\":\"" + address +
                                            "\",\"zoomMin\":\"1\",\"zoomMax\":\"21\"}",
                                        "application/json");
                      }
                    });
}

}  // namespace zyvo::portal

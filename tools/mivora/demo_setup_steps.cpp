// The tour's set-up and its end: the libraries registered and every class
// created, the emulator started, "HomeServerURIFile" pointed at it and two
// installed products registered; at the end the registration removed.
#include <filesystem>

#include "credentials/sign_in_key.h"
#include "demo_steps.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"

namespace mivora::demo {
namespace {

// Each comparison adds 1 or 0. The prefix must stand at the very start of the line, so
// "unregistered " is not counted as "registered ", and a line shorter than the prefix does not
// match.
std::size_t LinesStartingWith(const CommandRun& run, const std::string& prefix) {
  std::size_t count = 0;
  for (const std::string& line : run.Lines()) count += line.compare(0, prefix.size(), prefix) == 0;
  return count;
}

StepResult RegisterLibraries(Tour& tour) {
  const CommandRun run = tour.Run(kRegisterCommand, {});
  if (!run.ok()) return Failed(run.Why());
  return Done(std::to_string(LinesStartingWith(run, "registered ")) +
              " libraries registered for the machine, in the profile's machine hive");
}

// The classes command creates each class of the type library by its class
// identifier and lists the interfaces it answers: two lines a class.
StepResult CreateEveryClass(Tour& tour) {
  const CommandRun run = tour.Run(kClassesCommand, {});
  if (!run.ok()) return Failed(run.Why());
  std::size_t classes = 0;
  // Counts the lines that do not begin with a space: the interfaces stand on an indented line, so
  // the two lines of a class add 1. The empty check comes first, as it guards the look at the
  // first character.
  for (const std::string& line : run.Lines()) classes += !line.empty() && line[0] != ' ';
  return Done(std::to_string(classes) + " classes created by class identifier, each answering its interfaces");
}

// Later steps need the emulator's addresses, so a failed start returns its error text here and
// ends the set-up.
StepResult StartEmulator(DemoSite& site) {
  std::string error;
  if (!site.portal.Start(error)) return Failed(error);
  // The library and every child trust the emulator's own test authority.
  site.profile.Set("SSL_CERT_FILE", site.portal.CaFile().string());
  return Done(site.portal.HttpUrl() + " and " + site.portal.HttpsUrl() +
              ", HTTPS with a certificate of its own test authority");
}

// Writes the address of the emulator's service list to the registry, then has the command read it
// back. A base address equal to the emulator's shows that the commands now reach it and not some
// other portal.
StepResult PointServiceListAtEmulator(Tour& tour, DemoSite& site) {
  const LONG error = zyvo::RegKey::Create(HKEY_CURRENT_USER, mivora::credentials::kSignInKey)
                         .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(site.portal.ServiceListUrl()));
  if (error != ERROR_SUCCESS) return Failed("writing HomeServerURIFile: error " + std::to_string(error));
  const CommandRun run = tour.Run(kUriCommand, {});
  if (!run.ok()) return Failed(run.Why());
  const std::string base = run.Field("base ");
  // The base address is expected with a slash at its end, which the emulator's own address lacks,
  // hence the one added here.
  if (base != site.portal.HttpUrl() + "/") return Failed("the base address is \"" + base + "\"");
  std::size_t addresses = 0;
  // A line counts as an address when it contains "://" anywhere, whatever label stands before it.
  for (const std::string& line : run.Lines()) addresses += line.find("://") != std::string::npos;
  return Done(std::to_string(addresses) + " service addresses read from " + site.portal.ServiceListUrl());
}

// Corvel 10.0 and Lectum 10.0, as their installers register them.
StepResult RegisterProducts(Tour& tour, DemoSite& site) {
  // Each product gets its own folder under the profile, created before the command is given its
  // path.
  for (const char* code : {"1", "3"}) {
    const std::string folder = site.profile.Path(std::string("products/") + code);
    std::filesystem::create_directories(folder);
    if (const CommandRun run = tour.Run(kProductsCommand, {"add", code, "10.0", folder}); !run.ok())
      return Failed(run.Why());
  }
  const CommandRun list = tour.Run(kProductsCommand, {"list"});
  if (!list.ok()) return Failed(list.Why());
  const std::size_t products = list.Lines().size();
  // Exactly 2 lines must come back, one for each product added above; this also relies on no other
  // product being registered in the profile.
  if (products != 2) return Failed("the installed product enumerator lists " + std::to_string(products));
  return Done("Corvel 10.0 and Lectum 10.0; the installed product enumerator lists 2 products");
}

}  // namespace

// The chain stops at the first step that fails, because each of the later ones builds on those
// before it. The products step runs only when all four have succeeded, and its own outcome does
// not change the result: true means that the emulator runs and the commands are pointed at it, not
// that the products are registered.
bool SetUpSteps(Tour& tour, DemoSite& site) {
  const bool ready =
      tour.Step("Register the libraries", [&] { return RegisterLibraries(tour); }) &&
      tour.Step("Create every class", [&] { return CreateEveryClass(tour); }) &&
      tour.Step("Start the portal emulator on loopback", [&] { return StartEmulator(site); }) &&
      tour.Step("Point \"HomeServerURIFile\" at it", [&] { return PointServiceListAtEmulator(tour, site); });
  if (ready) tour.Step("Register two installed products", [&] { return RegisterProducts(tour, site); });
  return ready;
}

// Counts the libraries by the lines the command prints, as the registering step does, so the two
// numbers can be compared in the tour's report.
void TearDownSteps(Tour& tour) {
  tour.Step("Remove the registration", [&] {
    const CommandRun run = tour.Run(kUnregisterCommand, {});
    if (!run.ok()) return Failed(run.Why());
    return Done(std::to_string(LinesStartingWith(run, "unregistered ")) + " libraries unregistered");
  });
}

}  // namespace mivora::demo

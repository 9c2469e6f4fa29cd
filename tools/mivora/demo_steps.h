// The groups of steps of mivora demo, in the order the tour takes them.
#pragma once

#include "demo_site.h"
#include "demo_tour.h"

namespace mivora::demo {

// Registration, every class, the emulator, "HomeServerURIFile" and two
// installed products. False when the rest of the tour cannot run.
bool SetUpSteps(Tour& tour, DemoSite& site);
// Sign-in, the cached token in a second process, the imagery metadata.
void SessionSteps(Tour& tour, DemoSite& site);
// An upload with a thumbnail, its sharing, the user's tags, groups and quota.
void PublishingSteps(Tour& tour, DemoSite& site);
// A download with its progress.
void TransferSteps(Tour& tour, DemoSite& site);
// A package recognised and its package info read, a web map fetched.
void PackageSteps(Tour& tour, DemoSite& site);
// The updates of the installed products checked, listed and one downloaded.
void UpdateSteps(Tour& tour, DemoSite& site);
// Ping, speed test and URL test against the emulator.
void ConnectionSteps(Tour& tour, DemoSite& site);
// The locale, the KML association and the cache manager.
void DesktopSteps(Tour& tour, DemoSite& site);
// The registration removed again.
void TearDownSteps(Tour& tour);

}  // namespace mivora::demo

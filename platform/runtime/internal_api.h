// Functions of the platform runtime that the project's own code (the component
// library, the programs) uses but that are not part of the host-facing API.
#pragma once

#define ZYVO_INTERNAL __attribute__((visibility("default")))

// One portal emulator for the whole test program (the service address list
// is read once per process).
#include "token_service_fixture.h"

namespace {
const auto* const kSharedPortal = ::testing::AddGlobalTestEnvironment(new mivora::signin::testing::SharedPortal);
}  // namespace

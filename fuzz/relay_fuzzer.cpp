// libFuzzer target: hostile clients of a relay, with the relay's output checked (RelayHarness.h).

#include "RelayHarness.h"

#include "platform/engine/Log.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetPrinting(false);  // the relay logs every drop; the fuzzer would spend its time printing
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)fuzzharness::Run(data, size);
  return 0;
}

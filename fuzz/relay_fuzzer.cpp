// libFuzzer target: hostile clients of a relay, with the relay's output checked (RelayHarness.h).

#include "RelayHarness.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzharness::Run(data, size);
  return 0;
}

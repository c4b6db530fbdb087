#pragma once
// ads::AdError: why a load failed, as the ads service reports it.

#include <string>

namespace ads {

struct AdError {
  static constexpr int kInternalError = 0;
  static constexpr int kInvalidRequest = 1;
  static constexpr int kNetworkError = 2;
  static constexpr int kNoFill = 3;

  int code = kNoFill;
  std::string message;
};

}  // namespace ads

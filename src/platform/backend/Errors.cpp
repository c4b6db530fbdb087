/*
 * Formats an error's code and message as one line.
 */
#include "platform/backend/Errors.h"

#include <fmt/format.h>

namespace backend {

std::string Error::Report() const { return fmt::format("Error {0}: {1}", code, message); }

}  // namespace backend

// The commands of `countersteer` that other programs run: `play` (the window front end) and
// `backend` (the back-end server). See Command.h.

#include "app/Command.h"
#include "app/CommandPrograms.h"

namespace app {
namespace {

const ProgramCommandRegistration play({15, kPlayCommand, kPlayDescription, kPlayProgram});
const ProgramCommandRegistration backend({40, kBackendCommand, kBackendDescription, kBackendProgram});

}  // namespace
}  // namespace app

#pragma once
// The drivable car of a car preset, as content describes it: a template name, the car's tuning
// and its physical body. The kit builds the drivable car object from it.

#include "settings/CarBody.h"
#include "settings/CarConfig.h"
#include "settings/CarPresentation.h"

#include <string>

namespace GameBalance {

struct CarTemplateData {
  std::string name;  // the template's object name (networked cars are created by it)
  CarConfig config;
  CarBody body;
  CarPresentation presentation;
};

}  // namespace GameBalance

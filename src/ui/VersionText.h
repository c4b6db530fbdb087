#pragma once
// VersionText: before its first frame its label becomes "Demo version: <the build's version>".

#include "platform/engine/Ref.h"
#include "platform/engine/ui/Text.h"

namespace ui {

class VersionText : public engine::Component {
 public:
  engine::Ref<engine::Text> m_VersionText;
  void Start() override;
};

}  // namespace ui

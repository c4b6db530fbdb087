#pragma once
// Templates the game creates at run time: the UI sound player, the loading screen, the
// message box.

#include "settings/Asset.h"
#include "settings/NamedRef.h"

namespace GameBalance {

class ResourcesSettings : public Asset {
 public:
  const TemplateRef& SoundControllerInUI() const { return m_SoundControllerInUI; }
  const TemplateRef& LoadingScreenUI() const { return m_LoadingScreenUI; }
  const TemplateRef& MessageBox() const { return m_MessageBox; }

 private:
  friend struct detail::AssetParsers;

  TemplateRef m_SoundControllerInUI;
  TemplateRef m_LoadingScreenUI;
  TemplateRef m_MessageBox;
};

}  // namespace GameBalance

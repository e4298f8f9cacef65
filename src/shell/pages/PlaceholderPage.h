// Stands in for a page that is not built yet: an empty tab with the page's name, so the page
// control keeps all ten indices. It shows and stores nothing.
#pragma once

#include "shell/pages/Page.h"

namespace ravset::shell {

class PlaceholderPage : public Page {
 public:
  using Page::Page;
  void LoadFrom(const settings::SettingsImage&) override {}
  void StoreTo(settings::SettingsImage&) const override {}
  void Retranslate() override {}
};

}  // namespace ravset::shell

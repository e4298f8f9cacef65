// The ten pages of the page control behind the Page interface. The registry makes them (see
// PageFactory.cpp: the one place that says which class serves which index), puts them into the
// page control in index order and registers each with the tick and live fan-out.
#pragma once

#include <array>

#include "link/LiveListener.h"
#include "shell/pages/Page.h"
#include "shell/pages/PageIndex.h"

class QTabWidget;

namespace ravset::settings {
class SettingsImage;
}

namespace ravset::shell {

class ParameterPages;

// The page for an index; a PlaceholderPage until that page is built.
Page* MakePage(PageIndex index, QWidget* parent, ParameterPages& pages);

class PageRegistry {
 public:
  // The pages bind their controls through `pages`, which learns every page.
  PageRegistry(QTabWidget& tabs, link::LiveFanOut& fanOut, ParameterPages& pages);
  ~PageRegistry();
  PageRegistry(const PageRegistry&) = delete;
  PageRegistry& operator=(const PageRegistry&) = delete;

  Page& At(PageIndex index) const { return *pages_[index]; }
  PageIndex Active() const;
  void SetActive(int index);

  void LoadAll(const settings::SettingsImage& image);
  void LoadActive(const settings::SettingsImage& image);
  void StoreActive(settings::SettingsImage& image) const;
  void RetranslateAll();
  void RefreshStatus();
  // Visibility at start: the hidden pages keep their index, the power outputs show.
  void ApplyStartVisibility();

 private:
  QTabWidget& tabs_;
  link::LiveFanOut& fanOut_;
  std::array<Page*, kPageCount> pages_{};
};

}  // namespace ravset::shell

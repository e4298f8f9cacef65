/*
 * Builds the ten pages and keeps them reachable by PageIndex, and passes each request on to every
 * page or to the page at the current tab. The constructor adds the pages in index order, so a
 * tab's position always equals its PageIndex. Each page is also handed to ParameterPages and to
 * the live fan-out, and the destructor takes it out of the fan-out again.
 */
#include "shell/pages/PageRegistry.h"

#include <QTabWidget>

#include "shell/pages/ParameterPages.h"

namespace ravset::shell {

PageRegistry::PageRegistry(QTabWidget& tabs, link::LiveFanOut& fanOut, ParameterPages& params)
    : tabs_(tabs), fanOut_(fanOut) {
  for (int i = 0; i < kPageCount; ++i) {
    const auto index = static_cast<PageIndex>(i);
    Page* page = MakePage(index, &tabs_, params);
    // ParameterPages learns the page before it is shown. Both arrays hold ten entries, so i fits
    // either of them.
    params.SetPage(i, page);
    page->setObjectName(QString::fromLatin1(kPageNames[i]));
    tabs_.addTab(page, page->objectName());
    // The array follows the same index order as the tabs, so At() and Active() can look up a page
    // with a tab position.
    pages_[index] = page;
    fanOut_.Add(page);
  }
}

PageRegistry::~PageRegistry() {
  // Only unregisters the pages; the registry deletes nothing.
  for (Page* p : pages_) fanOut_.Remove(p);
}

PageIndex PageRegistry::Active() const {
  const int i = tabs_.currentIndex();
  // currentIndex() gives -1 when there are no tabs, which falls back to page 0. So
  // pages_[Active()] below always stays in range.
  return i >= 0 && i < kPageCount ? static_cast<PageIndex>(i) : kPageMiscellaneous;
}

void PageRegistry::SetActive(int index) {
  if (index >= 0 && index < kPageCount) tabs_.setCurrentIndex(index);
}

void PageRegistry::LoadAll(const settings::SettingsImage& image) {
  for (Page* p : pages_) p->LoadFrom(image);
}

void PageRegistry::LoadActive(const settings::SettingsImage& image) {
  pages_[Active()]->LoadFrom(image);
}

void PageRegistry::StoreActive(settings::SettingsImage& image) const {
  pages_[Active()]->StoreTo(image);
}

void PageRegistry::RetranslateAll() {
  for (Page* p : pages_) p->Retranslate();
}

void PageRegistry::RefreshStatus() {
  for (Page* p : pages_) p->RefreshStatus();
}

void PageRegistry::ApplyStartVisibility() {
  // Hiding a tab leaves it in place, so pages 6, 7 and 8 keep their indices and so do the pages
  // after them.
  for (PageIndex hidden : kHiddenPages) tabs_.setTabVisible(hidden, false);
  tabs_.setTabVisible(kPagePowerOut, true);
}

}  // namespace ravset::shell

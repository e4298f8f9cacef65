// Which class serves which page. A new page replaces its placeholder here, nowhere else.
#include "shell/pages/BikePage.h"
#include "shell/pages/MiscPage.h"
#include "shell/pages/PageRegistry.h"
#include "shell/pages/PlaceholderPage.h"
#include "shell/pages/TestPage.h"

namespace ravset::shell {

Page* MakePage(PageIndex index, QWidget* parent, ParameterPages& pages) {
  switch (index) {
    case kPageMiscellaneous:
      return new MiscPage(pages, parent);
    case kPageBike:
      return new BikePage(pages, parent);
    case kPageTest:
      return new TestPage(pages, parent);
    default:
      return new PlaceholderPage(index, parent);
  }
}

}  // namespace ravset::shell

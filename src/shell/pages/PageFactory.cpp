// Which class serves which page. A new page replaces its placeholder here, nowhere else.
#include "shell/pages/PageRegistry.h"
#include "shell/pages/PlaceholderPage.h"

namespace ravset::shell {

Page* MakePage(PageIndex index, QWidget* parent) {
  switch (index) {
    default:
      return new PlaceholderPage(index, parent);
  }
}

}  // namespace ravset::shell

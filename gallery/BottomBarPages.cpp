// Pages of the bottom bar.
#include "Catalogue.h"

namespace gallery {

void addBottomBarPages(std::vector<Page>& /*pages*/) {}

} // namespace gallery
